export { offerDownload } from "./download";
export { missingImageLabels } from "./missingImageLabels";
export { safeFileName } from "./safeFileName";
export { saveToChosenFile, type FileFilter, type SaveToChosenFileDeps } from "./saveToChosenFile";
export { fileBytes, FileTooLarge, hostBrowse, hostBrowseBytes, HostFile, openChosenBytes, openChosenFile, type ChosenBytes, type OpenChosenFileDeps } from "./openChosenFile";
