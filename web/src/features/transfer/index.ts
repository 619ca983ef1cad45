// The templates file, and the export and import of templates built on it.
export * from "./file";
export { AlignmentReminder } from "./AlignmentReminder";
export { alignmentReminderStore, type AlignmentReminderState } from "./alignmentReminder";
export { ExportTemplatesDialog, type ExportTarget, type ExportTemplatesDialogProps } from "./ExportTemplatesDialog";
export { applyImport, type ImportResult } from "./import/applyImport";
export { normalisedName, uniqueTemplateName } from "./import/names";
export { importChoices, planImport, type ImportCandidate, type ImportChoice, type ImportPlanItem } from "./import/plan";
export { readImportFiles, type ImportFile, type ImportProblem, type PickedFile } from "./import/readImportFiles";
export { ImportTemplatesDialog, type ImportTemplatesDialogProps } from "./ImportTemplatesDialog";
export { pickFiles, type PickFilesDeps } from "./pickFiles";
export { revealInFolder } from "./revealInFolder";
export { useTemplateTransfer, type TemplateTransfer, type TemplateTransferDeps, type TemplateTransferOptions } from "./useTemplateTransfer";
