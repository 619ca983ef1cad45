// Whether the page runs inside the desktop host. The host injects its internals object into the
// top frame of its own pages before any page script runs; a plain browser has none.

export interface HostInternals {
  readonly desktop: true;
  /** Per-run proof, sent with every command, that the caller is the host's own top frame. */
  readonly secret: string;
}

declare global {
  interface Window {
    __TALLYQUILL_INTERNALS__?: HostInternals;
  }
}

export function hostInternals(): HostInternals | null {
  if (typeof window === "undefined") return null;
  const internals = window.__TALLYQUILL_INTERNALS__;
  return typeof internals === "object" && internals !== null && internals.desktop === true ? internals : null;
}

export function isDesktopShell(): boolean {
  return hostInternals() !== null;
}
