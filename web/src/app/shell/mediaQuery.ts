// A media query list follows the window by itself: each query is made once and shared by every
// render that reads it, and made again only when `matchMedia` itself is replaced (as tests do).
let made: { from: typeof matchMedia; lists: Map<string, MediaQueryList> } | null = null;

/** The shared list of a media query; null where the page has no `matchMedia`. */
export function mediaQueryList(query: string): MediaQueryList | null {
  if (typeof matchMedia !== "function") return null;
  if (made?.from !== matchMedia) made = { from: matchMedia, lists: new Map() };
  let list = made.lists.get(query);
  if (!list) {
    list = matchMedia(query);
    made.lists.set(query, list);
  }
  return list;
}
