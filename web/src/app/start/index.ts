export { isDesktopShell } from "../platform/shell";
export { AppRoot, AppToastProvider } from "./AppRoot";
export { askInstallerLanguage, type InstallerLanguage } from "./askInstallerLanguage";
export { APP_NAME, APP_VERSION } from "./constants";
export { newId, nowIso } from "./ids";
export { ServicesGate, type GateState } from "./ServicesGate";
export { startApp } from "./startApp";
