// Update status in the page: the store that mirrors the host, its banners and the restart action.
export { releaseNotesFor, updateBannerSpec, type UpdateAction, type UpdateBannerSpec } from "./bannerSpec";
export { downloadPageUrl } from "./downloadPage";
export { installUpdateAndRestart, type InstallOutcome } from "./installUpdate";
export { blurActiveElement, flushPendingEdits, PENDING_EDIT_FLUSH_MS } from "./flushPendingEdits";
export { ReleaseNotesText } from "./ReleaseNotesText";
export { startUpdateListener } from "./startUpdateListener";
export { idleUpdateStatus, normaliseUpdateStatus, type UpdateStatus } from "./status";
export { UpdateBanner, type UpdateBannerProps } from "./UpdateBanner";
export { UpdateCard, type UpdateCardProps } from "./UpdateCard";
export { updateClient, type UpdateClient } from "./updateClient";
export { UpdatedToast } from "./UpdatedToast";
export { updateStore } from "./updateStore";
