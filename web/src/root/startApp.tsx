// The program put together: start-up, router and frame. It stands above the features it mounts
// and only main.tsx imports it; `app/` holds what the features build on and imports none of them.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { initI18n } from "../app/i18n";
import { applyUiPrefs } from "../app/prefs/applyUiPrefs";
import { readUiPrefs } from "../app/prefs/localCopy";
import { ReducedMotionProvider } from "../app/prefs/ReducedMotionProvider";
import { uiSettingsStore } from "../app/prefs/store";
import { defaultUiSettings, type UiSettings } from "../app/prefs/uiSettings";
import { askInstallerLanguage } from "./askInstallerLanguage";
import { AppRoot, AppToastProvider } from "./AppRoot";
import { APP_NAME } from "../app/start/constants";
import { startServicesEarly } from "../app/data/services";
import { hostInternals, hostPlatformOf, isUnderTestAutomation } from "../app/platform/shell";
import { installPrintShortcut } from "../app/print/shortcut";
import { startUpdateListener } from "../features/updates/startUpdateListener";

/**
 * The page's entry point, once per load. The first frame already has the user's language, theme,
 * size and motion from the local copy of the preferences; the database's values follow once the
 * start-up gate has opened it.
 */
/** The style sheet mends the Linux host's text drawing under this mark (see styles.css). */
function markHostPlatform(): void {
  const platform = hostPlatformOf(hostInternals());
  if (platform !== null) document.documentElement.setAttribute("data-host-platform", platform);
}

export async function startApp(): Promise<void> {
  document.title = APP_NAME;
  installPrintShortcut();
  // Only a test run loads the test seams; a normal start never carries them.
  if (isUnderTestAutomation()) void import("./testSeams").then((seams) => seams.attachTestSeams());
  startUpdateListener();
  // The data layer opens (and a new database is made) while the page asks the installer's
  // language, loads its translations and draws its first frame; the start-up gate takes it over.
  startServicesEarly();

  const local = readUiPrefs();
  const settings: UiSettings = { ...defaultUiSettings, ...local };
  if (local.language === undefined) {
    // Asked only until the local copy holds a language: the store writes this one there at once.
    const installer = await askInstallerLanguage();
    if (installer !== null) {
      settings.language = installer;
      uiSettingsStore.getState().update({ language: installer });
    }
  }
  applyUiPrefs(settings);
  markHostPlatform();
  await initI18n(settings.language);

  const container = document.getElementById("root");
  if (!container) throw new Error('the page has no element with the id "root"');
  createRoot(container).render(
    <StrictMode>
      <ReducedMotionProvider>
        <AppToastProvider>
          <AppRoot />
        </AppToastProvider>
      </ReducedMotionProvider>
    </StrictMode>,
  );
}
