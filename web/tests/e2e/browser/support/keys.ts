/**
 * Types text as a keyboard does, one key event per character, for scripts Playwright's keyboard
 * has no keys for (Arabic). Its own `type` sends such characters as IME commits, and Chromium now and
 * then leaves the caret before a committed character instead of after it, with no script touching
 * the field, so the word comes out scrambled; a user's Arabic keyboard sends key events instead.
 */
import type { CDPSession, Page } from "playwright-core";

const sessions = new WeakMap<Page, Promise<CDPSession>>();

function session(page: Page): Promise<CDPSession> {
  let found = sessions.get(page);
  if (!found) {
    found = page.context().newCDPSession(page);
    sessions.set(page, found);
  }
  return found;
}

export async function typeKeys(page: Page, text: string): Promise<void> {
  for (const char of text) {
    if (/^[\x20-\x7e]$/.test(char)) {
      await page.keyboard.press(char);
      continue;
    }
    const cdp = await session(page);
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: char, text: char, unmodifiedText: char });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: char });
  }
}
