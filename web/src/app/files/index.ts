export { offerDownload } from "./download";
export { missingImageLabels } from "./missingImageLabels";
export { safeFileName } from "./safeFileName";
export { saveToChosenFile, type FileFilter, type SaveToChosenFileDeps } from "./saveToChosenFile";
export { hostBrowse, openChosenFile, type OpenChosenFileDeps } from "./openChosenFile";
