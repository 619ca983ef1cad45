export { isDesktopShell } from "../platform/shell";
export { APP_NAME, APP_VERSION } from "./constants";
export { newId, nowIso } from "./ids";
