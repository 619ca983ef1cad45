// Reaching the page's buttons and dialogs the way a keyboard user does, shared by the batch and
// print tests: a button is found by its text, focused and pressed with Enter.
import type { DesktopSession } from "./webdriver";

/** WebDriver's codes for the keys the tests press. */
export const ENTER = "\uE007";
export const SPACE = "\uE00D";
export const ESCAPE = "\uE00C";

/**
 * The open dialog's backdrop. A closing dialog stays in the page, inert, until its exit animation
 * ends, with the same ids as the next one: queries aimed at a dialog must not land on it.
 */
export const LIVE = "[data-overlay-backdrop]:not([inert])";
export const inDialog = (selector: string) => `document.querySelector(${JSON.stringify(`${LIVE} ${selector}`)})`;

/** A page expression for the enabled, live button whose text is `label` (or starts with it). */
export const buttonNamed = (label: string, prefix = false) =>
  `[...document.querySelectorAll("button")].find((b) => !b.disabled && !b.closest("[inert]") && (${prefix} ? b.textContent.trim().startsWith(${JSON.stringify(label)}) : b.textContent.trim() === ${JSON.stringify(label)}))`;

/** Waits until `expression` holds in the page and answers its value. */
export function waitInPage<T>(session: DesktopSession, expression: string, limitMs = 30_000): Promise<T> {
  return session.waitFor<T>(`return (${expression}) || null`, limitMs);
}

/** Presses, by keyboard, the enabled button whose text is `label` (or starts with it). */
export async function pressButton(session: DesktopSession, label: string, { prefix = false, limitMs = 30_000 } = {}): Promise<void> {
  await waitInPage(session, buttonNamed(label, prefix), limitMs);
  await session.execute(`${buttonNamed(label, prefix)}.focus()`);
  await session.pressKeys(ENTER);
}
