// Whether the page runs inside the desktop host. The host injects its internals object into the
// top frame of its own pages before any page script runs; a plain browser has none.

export type HostPlatform = "windows" | "macos" | "linux";

export interface HostInternals {
  readonly desktop: true;
  /** Per-run proof, sent with every command, that the caller is the host's own top frame. */
  readonly secret: string;
  /** The system the host runs on; a host that does not say leaves the page to its user agent. */
  readonly platform?: string;
  /** Present only when a test drives the program (started with its automation switch). */
  readonly automation?: boolean;
}

declare global {
  interface Window {
    __TALLYQUILL_INTERNALS__?: HostInternals;
  }
}

const hostPlatforms: readonly HostPlatform[] = ["windows", "macos", "linux"];

export function hostInternals(): HostInternals | null {
  if (typeof window === "undefined") return null;
  const internals = window.__TALLYQUILL_INTERNALS__;
  return typeof internals === "object" && internals !== null && internals.desktop === true ? internals : null;
}

export function isDesktopShell(): boolean {
  return hostInternals() !== null;
}

/** The system the host says it runs on, or null (a plain browser, or a host that does not say). */
export function hostPlatformOf(internals: HostInternals | null): HostPlatform | null {
  const said = internals?.platform;
  return hostPlatforms.find((platform) => platform === said) ?? null;
}

/** True only inside the desktop host started for a test. */
export function isUnderTestAutomation(): boolean {
  return hostInternals()?.automation === true;
}
