// Components that come with a chunk of their own: the page's first script stays small, and what
// a screen shows only now and then is loaded the first time it is shown.
import { createElement, lazy, Suspense, useState, type ComponentType, type ReactElement } from "react";

/** A component loaded when it is first rendered; it shows nothing until its chunk has arrived. */
export function deferredComponent<P extends object>(load: () => Promise<ComponentType<P>>): (props: P) => ReactElement {
  // The lazy wrapper takes the props of what it loads; its type only loses that over a generic P.
  const Loaded = lazy(() => load().then((component) => ({ default: component }))) as unknown as ComponentType<P>;
  return function Deferred(props: P) {
    return <Suspense fallback={null}>{createElement(Loaded, props)}</Suspense>;
  };
}

/**
 * A dialog loaded the first time it is opened, and kept from then on so that it can close with its
 * own exit; while it has never been open it renders nothing at all.
 */
export function deferredDialog<P extends object>(
  load: () => Promise<ComponentType<P>>,
  isOpen: (props: P) => boolean,
): (props: P) => ReactElement | null {
  const Dialog = deferredComponent(load);
  return function DeferredDialog(props: P) {
    const open = isOpen(props);
    const [wanted, setWanted] = useState(open);
    if (open && !wanted) setWanted(true);
    return wanted ? <Dialog {...props} /> : null;
  };
}
