// Every message the page shows from a moment on, kept even after it has gone: a test that must be
// sure a message was never shown cannot catch it by looking now and then, as messages leave by
// themselves.
import type { DesktopSession } from "./webdriver";

// A name the program never uses.
const KEPT = "window.__tqTestToastsSeen";

/** From now on the page keeps every message it shows (until it is loaded again). */
export async function keepToasts(session: DesktopSession): Promise<void> {
  await session.execute(
    `const kept = (${KEPT} = []);
     const take = (node) => {
       if (node.nodeType !== Node.ELEMENT_NODE) return;
       if (node.matches("[data-toast]")) kept.push(node);
       kept.push(...node.querySelectorAll("[data-toast]"));
     };
     new MutationObserver((changes) => changes.forEach((change) => change.addedNodes.forEach(take))).observe(document.body, { childList: true, subtree: true });`,
  );
}

/** A page expression: a kept message holds `text`. */
export const toastKept = (text: string) => `(${KEPT} ?? []).some((toast) => toast.textContent.includes(${JSON.stringify(text)}))`;

/** The texts of the messages kept so far. */
export function keptToasts(session: DesktopSession): Promise<string[]> {
  return session.execute<string[]>(`return (${KEPT} ?? []).map((toast) => toast.textContent)`);
}

/**
 * Waits for a kept message, not taken before, that says one of `texts`; takes it (a later wait for the
 * same words needs a message of its own) and answers its text.
 */
export function takeToast(session: DesktopSession, ...texts: string[]): Promise<string> {
  return session.waitFor<string>(
    `const kept = ${KEPT} ?? [];
     const at = kept.findIndex((toast) => ${JSON.stringify(texts)}.some((wanted) => toast.textContent.includes(wanted)));
     return at < 0 ? null : kept.splice(at, 1)[0].textContent;`,
  );
}
