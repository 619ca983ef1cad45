import { isDesktopShell } from "../platform/shell";

export type InstallerLanguage = "ar" | "en";

export interface InstallerLanguageDeps {
  isDesktopShell: () => boolean;
  /** The host command call, loaded only when it is needed. */
  loadInvoke: () => Promise<(command: string) => Promise<unknown>>;
}

const defaultDeps: InstallerLanguageDeps = {
  isDesktopShell,
  loadInvoke: async () => {
    const { invoke } = await import("../platform/bridge");
    return (command) => invoke(command);
  },
};

/**
 * The language the installer recorded: "ar", "en", or null when there is none to ask (a plain
 * browser), the host has none, or anything fails on the way.
 */
export async function askInstallerLanguage(deps: InstallerLanguageDeps = defaultDeps): Promise<InstallerLanguage | null> {
  if (!deps.isDesktopShell()) return null;
  try {
    const invoke = await deps.loadInvoke();
    const answer = await invoke("installer_language");
    return answer === "ar" || answer === "en" ? answer : null;
  } catch {
    return null;
  }
}
