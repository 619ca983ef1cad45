import { isDesktopShell } from "../platform/shell";
import type { ThemePreference } from "./uiSettings";

/**
 * The file in the data folder from which the desktop program colours its window before the page
 * has painted: one word, "light", "dark" or "system". The page's local storage is out of the
 * program's reach, so the page leaves the theme here too.
 */
export const WINDOW_THEME_FILE = "window-theme";

export interface WindowThemeWriter {
  (theme: ThemePreference): void;
}

/** A writer that writes only when the theme differs from what it last wrote (once per start). */
export function windowThemeWriter(write: (text: string) => Promise<void>): WindowThemeWriter {
  let written: ThemePreference | null = null;
  return (theme) => {
    if (theme === written) return;
    written = theme;
    write(`${theme}\n`).catch((error: unknown) => {
      written = null;
      console.warn("settings: the window theme could not be written", error);
    });
  };
}

async function writeToDataFolder(text: string): Promise<void> {
  const fs = await import("../platform/fs");
  await fs.writeFile(WINDOW_THEME_FILE, new TextEncoder().encode(text), { baseDir: fs.BaseDirectory.AppData });
}

const pageWriter = windowThemeWriter(writeToDataFolder);

/** Leaves the theme for the desktop program's next start; a plain browser has no such program. */
export function rememberWindowTheme(theme: ThemePreference): void {
  if (isDesktopShell()) pageWriter(theme);
}
