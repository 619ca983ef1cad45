// The page's component kit: overlays and feedback, the controls, layout and data display. Features use it from here.
export { backdropClose, focusableElements, focusableSelector, trapKeys, useFocusTrap, type BackdropHandlers } from "./focus";
export { renderIcon, type IconSource } from "./icon";
export { bannerToneIcons, toastToneIcons, toneRole, tones, type Tone } from "./tones";

export { Modal, type ModalProps, type ModalSize } from "./Modal";
export { Drawer, type DrawerProps, type DrawerWidth } from "./Drawer";
export { SidePanel, drawerWidthFor, type SidePanelProps } from "./SidePanel";
export { Menu, type MenuItem, type MenuProps } from "./Menu";
export { Tooltip, type TooltipProps } from "./Tooltip";
export { IsolatedText, isTruncated, TruncatedText, type IsolatedTextProps, type TruncatedTextProps } from "./TruncatedText";
export { type Anchor, type TooltipSide } from "./placement";
export { DEFAULT_TOAST_MS, ToastProvider, useToast, useToastClearance, type ShownToast, type Toast, type ToastApi, type ToastProviderProps } from "./Toast";
export { NoticeBanner, type NoticeBannerProps } from "./NoticeBanner";
export { OverflowToolbar, type OverflowToolbarProps, type ToolbarItem } from "./OverflowToolbar";
export { chooseToolbarLayout, type ToolbarLayout, type ToolbarLayoutItem, type ToolbarMeasures } from "./toolbarLayout";

export { Button, IconButton, type ButtonProps, type ButtonSize, type ButtonVariant, type IconButtonProps } from "./Button";
export { SegmentedControl, type SegmentedControlProps, type SegmentedOption } from "./SegmentedControl";
export { RotationDial, type RotationDialProps } from "./RotationDial";
export { normaliseAngle } from "./rotation";
export {
  arabicIndicSample,
  DigitStylePicker,
  effectiveDigitStyle,
  type DigitStyleChoice,
  type DigitStylePickerLabels,
  type DigitStylePickerProps,
} from "./DigitStylePicker";
export { TextArea, TextInput, type TextAreaProps, type TextInputProps } from "./TextInput";
export { commitNumber, NumberInput, stepNumber, type NumberInputProps } from "./NumberInput";
export { formatNumberText, normalizeDigits, parseNumberText, roundDecimal } from "./numberText";
export { Select, type SelectOption, type SelectProps } from "./Select";
export { Combobox, type ComboboxOption, type ComboboxProps } from "./Combobox";
export { SelectMenu, type SelectMenuOption, type SelectMenuProps } from "./SelectMenu";
export { comboboxEntries, isSearchable, selectMenuMatches, SEARCHABLE_FROM } from "./choices";
export { Checkbox, type CheckboxProps } from "./Checkbox";
export { Switch, type SwitchProps } from "./Switch";
export { Slider, type SliderProps } from "./Slider";
export { ColorInput, type ColorInputProps } from "./ColorInput";
export { normalizeHexColour } from "./colour";
export { DateInput, type DateInputProps } from "./DateInput";
export { FormField, type FormFieldProps } from "./FormField";
export { DropZone, droppedFiles, type DropZoneProps } from "./DropZone";
export { Tabs, type TabOption, type TabsProps } from "./Tabs";
export { Disclosure, type DisclosureProps } from "./Disclosure";

// Layout and data display.
export { PageHeader, type PageHeaderProps } from "./PageHeader";
export { SectionCard, type SectionCardProps } from "./SectionCard";
export { SplitPane, type SplitPaneProps } from "./SplitPane";
export { Separator, type SeparatorProps } from "./Separator";
export { Badge, ToneTag, type BadgeProps, type ToneTagProps } from "./Badge";
export { statusTones, type StatusTone, type StatusToneLook } from "./statusTones";
export { Stat, type StatProps } from "./Stat";
export { KeyValueList, type KeyValueItem, type KeyValueListProps } from "./KeyValueList";
export { EmptyState, type EmptyStateProps } from "./EmptyState";
export { PenScribble } from "./PenScribble";
export { Stepper, type StepperProps, type StepperStep } from "./Stepper";
export { Spinner, type SpinnerProps } from "./Spinner";
export { ProgressBar, progressPercent, type ProgressBarProps } from "./ProgressBar";
export { CardGrid, ThumbnailGrid, type CardGridProps, type ThumbnailGridProps } from "./CardGrid";
export { useNearOnce, useNearWindow, type WatchNear } from "./useNearWindow";
export { gridColumns, GRID_GAP_PX, type GridColumns } from "./gridColumns";
export { Thumbnail, type ThumbnailProps } from "./Thumbnail";
export { AddFieldTile, AddTile, type AddFieldTileProps, type AddTileProps } from "./AddTile";
export { BankAvatar, BankTile, type BankAvatarProps, type BankTileProps } from "./BankAvatar";
export { avatarColours, initialsOfBankName, initialsType, type AvatarShape, type AvatarSize } from "./bankAvatar";
export { colourChannels, contrastRatio, relativeLuminance, textOnColour } from "./colour";
export { TemplateSchematicView, type TemplateSchematicViewProps } from "./TemplateSchematicView";
export { schematicDrawing, type SchematicField, type SchematicInput, type SchematicKind } from "./schematic";
export { TemplateCard, type TemplateCardAction, type TemplateCardProps } from "./TemplateCard";
export { ChequePager, type ChequePagerProps } from "./ChequePager";
export { Ruler, type RulerProps } from "./Ruler";
export { rulerMarks, type RulerMarks, type RulerTick } from "./ruler";
export { ZoomControl, type ZoomControlProps } from "./ZoomControl";
export { zoomStep } from "./zoom";
export { DataGrid, type DataGridProps } from "./grid/DataGrid";
export type { CellEditorKind, CellOption, DataGridColumn, GridGroup, GridRow } from "./grid/types";
