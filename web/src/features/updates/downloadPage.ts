/** Where users of a copy that does not install updates itself get the new version. */
export const downloadPageUrl = "https://tallyquill.app/download";

/** The address as messages show it: without its scheme and "://". */
export function shownAddress(url: string): string {
  return url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
}
