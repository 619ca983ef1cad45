// Fixtures that a suite can mount afresh without reloading the page: `window.uikit.remount()`
// unmounts the tree, clears the event log and renders it again, synchronously, with focus reset to
// the top of the page. A reload costs seconds of module serving; a remount costs milliseconds.
import type { ReactElement } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";

export interface FixtureLog {
  /** What the fixture's controls reported, in order. */
  events: string[];
  remount(): void;
}

declare global {
  interface Window {
    uikit: FixtureLog;
  }
}

export function log(event: string): void {
  window.uikit.events.push(event);
}

export function mountRemountable(container: HTMLElement, render: () => ReactElement): void {
  let root: Root = createRoot(container);
  const show = () => flushSync(() => root.render(render()));
  window.uikit = {
    events: [],
    remount() {
      root.unmount();
      window.uikit.events = [];
      // The next Tab starts from the top of the page again.
      container.tabIndex = -1;
      container.focus();
      container.removeAttribute("tabindex");
      root = createRoot(container);
      show();
    },
  };
  show();
}
