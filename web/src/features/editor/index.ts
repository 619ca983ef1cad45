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
