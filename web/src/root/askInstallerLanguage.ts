import { hostCallDeps, type HostCallDeps } from "../app/platform/hostCall";

export type InstallerLanguage = "ar" | "en";

export type InstallerLanguageDeps = HostCallDeps;

/**
 * The language the installer recorded: "ar", "en", or null when there is none to ask (a plain
 * browser), the host has none, or anything fails on the way.
 */
export async function askInstallerLanguage(deps: InstallerLanguageDeps = hostCallDeps): Promise<InstallerLanguage | null> {
  if (!deps.isDesktopShell()) return null;
  try {
    const invoke = await deps.loadInvoke();
    const answer = await invoke("installer_language");
    return answer === "ar" || answer === "en" ? answer : null;
  } catch {
    return null;
  }
}
