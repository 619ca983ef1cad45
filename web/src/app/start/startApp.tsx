import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { initI18n } from "../i18n";
import { applyUiPrefs } from "../prefs/applyUiPrefs";
import { readUiPrefs } from "../prefs/localCopy";
import { ReducedMotionProvider } from "../prefs/ReducedMotionProvider";
import { uiSettingsStore } from "../prefs/store";
import { defaultUiSettings, type UiSettings } from "../prefs/uiSettings";
import { askInstallerLanguage } from "./askInstallerLanguage";
import { AppRoot, AppToastProvider } from "./AppRoot";
import { APP_NAME } from "./constants";
import { hostInternals, hostPlatformOf, isUnderTestAutomation } from "../platform/shell";
import { installPrintShortcut } from "../print/shortcut";
import type { TestRasterLoader, TestTransferScreen } from "../print/testHandle";
import { startUpdateListener } from "../../features/updates/startUpdateListener";

/**
 * The page's entry point, once per load. The first frame already has the user's language, theme,
 * size and motion from the local copy of the preferences; the database's values follow once the
 * start-up gate has opened it.
 */
export interface StartOptions {
  /** The picture loading a test run may call through the print test handle. */
  testPictureLoader?: () => Promise<TestRasterLoader>;
  /** The templates transfer screen a test run may open through the same handle. */
  testTransferScreen?: () => Promise<TestTransferScreen>;
}

/** The style sheet mends the Linux host's text drawing under this mark (see styles.css). */
function markHostPlatform(): void {
  const platform = hostPlatformOf(hostInternals());
  if (platform !== null) document.documentElement.setAttribute("data-host-platform", platform);
}

export async function startApp(options: StartOptions = {}): Promise<void> {
  document.title = APP_NAME;
  installPrintShortcut();
  // Only a test run loads the print test handle; a normal start never carries it.
  if (isUnderTestAutomation()) void import("../print/testHandle").then((handle) => handle.attachPrintTestHandle(options.testPictureLoader, options.testTransferScreen));
  startUpdateListener();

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
