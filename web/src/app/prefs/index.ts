export { applyUiPrefs } from "./applyUiPrefs";
export { readUiPrefs, UI_PREFS_KEY, writeUiPrefs } from "./localCopy";
export { ReducedMotionProvider } from "./ReducedMotionProvider";
export {
  createUiSettingsStore,
  setSettingsPersister,
  uiSettingsSnapshot,
  uiSettingsStore,
  type SettingsPersister,
  type UiSettingsState,
} from "./store";
export * from "./uiSettings";
