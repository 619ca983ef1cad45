export {
  createEditorStore,
  editorStore,
  isTemplateDirty,
  useEditorSlice,
  useTemplateDirty,
  type EditorState,
  type EditorStore,
} from "./editorStore";
export { applySampleMode, editorSampleValues, sampleModes, type SampleMode } from "./sampleData";
export { computeEditorWarnings, type EditorWarnings, type OverflowWarning } from "./warnings";
export { zoneKey, type ZoneRef } from "./zoneRef";
export { EditorCanvas, type EditorCanvasProps } from "./EditorCanvas";
export { FieldPalette, type FieldPaletteProps } from "./FieldPalette";
export { FieldList, type FieldListProps } from "./FieldList";
export { fieldPresets, findFieldPreset, placeDroppedField, placeNewField, PRESET_DRAG_TYPE, usualFields, type FieldPreset } from "./presets";
export { fieldsInReadingOrder, PX_PER_MM } from "./canvasMath";
export {
  boxSlots,
  datePatternOf,
  datePresets,
  dateTextChanges,
  dateTextProblem,
  digitBoxCount,
  isLegacyDate,
  patchDateBoxes,
  switchDateKind,
  switchDateKindChanges,
  toBoxesPattern,
  type DateBuilderProblem,
} from "./dateFormat";
export { DateFormatBuilder, type DateFormatBuilderProps } from "./DateFormatBuilder";
export { ImageCropDialog, renderCrop, type CropResult, type ImageCropDialogProps } from "./ImageCropDialog";
export { TemplatePanel, type TemplatePanelProps, type TemplatePanelServices } from "./TemplatePanel";
export { tileInitials } from "./templatePanelModel";
export { PropertiesPanel, type PropertiesPanelProps } from "./PropertiesPanel";
export { FieldPanel, type FieldPanelProps } from "./FieldPanel";
export { fieldPanelSectionsStore, type PanelSection } from "./fieldPanelSections";
export type { FieldImageServices } from "./ImageEditor";
export { TemplateEditorScreen } from "./TemplateEditorScreen";
export { saveEditorTemplate, saveEditorTemplateAs, saveEditorTemplateIfDirty } from "./saving";
export { useEditorAssetUrls, type EditorAssetUrls } from "./useEditorAssetUrls";
