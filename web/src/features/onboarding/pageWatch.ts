/**
 * One MutationObserver for everything the coach layer watches in the page (anchors, open dialogs,
 * the guide's keep-clear areas). However many mutations arrive, the watchers run at most once per
 * animation frame, so an animated page costs one pass a frame, not one per change.
 */
type Watcher = () => void;

const watchers = new Set<Watcher>();
let observer: MutationObserver | null = null;
let frame: number | null = null;

/** Attributes whose changes can show, hide or move what the coach layer looks for. */
const watchedAttributes = ["aria-hidden", "role", "data-tour", "data-guide-keep-clear", "hidden", "inert", "open"];

function flush() {
  frame = null;
  for (const watcher of [...watchers]) watcher();
}

function schedule() {
  frame ??= requestAnimationFrame(flush);
}

/** Calls `watcher` after changes of the page's elements (at most once a frame); answers the stop. */
export function watchPage(watcher: Watcher): () => void {
  watchers.add(watcher);
  if (!observer) {
    observer = new MutationObserver(schedule);
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: watchedAttributes });
  }
  return () => {
    watchers.delete(watcher);
    if (watchers.size > 0 || !observer) return;
    observer.disconnect();
    observer = null;
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
  };
}
