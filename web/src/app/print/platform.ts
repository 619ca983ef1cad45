/**
 * Which system prints natively. The desktop host says its system; a host that does not say is
 * judged by the web view's user agent. A plain browser never prints natively.
 */
import { hostInternals, hostPlatformOf, type HostInternals, type HostPlatform } from "../platform/shell";

export type UserAgentPlatform = "windows" | "macos" | "other";

export function platformFromUserAgent(userAgent: string = currentUserAgent()): UserAgentPlatform {
  if (/windows nt/i.test(userAgent)) return "windows";
  if (userAgent.includes("Macintosh") || userAgent.includes("Mac OS X")) return "macos";
  return "other";
}

/** The rule itself, over what the page finds: the host's internals (null outside it) and the user agent. */
export function nativePrintPlatformOf(internals: HostInternals | null, userAgent: string): HostPlatform | null {
  if (internals === null) return null;
  const said = hostPlatformOf(internals);
  if (said !== null) return said;
  const guessed = platformFromUserAgent(userAgent);
  return guessed === "other" ? null : guessed;
}

/** Not null exactly when printing goes through the host instead of the browser's print. */
export function nativePrintPlatform(): HostPlatform | null {
  return nativePrintPlatformOf(hostInternals(), currentUserAgent());
}

/** Whether the user picks a system printer: where the host can list the real ones. */
export function canChooseSystemPrinter(): boolean {
  const platform = nativePrintPlatform();
  return platform === "windows" || platform === "linux";
}

function currentUserAgent(): string {
  return typeof navigator === "undefined" ? "" : navigator.userAgent;
}
