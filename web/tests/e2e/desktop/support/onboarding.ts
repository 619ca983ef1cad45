// Suites about other screens start on a fresh data folder, where the program greets a new user.
// These put the welcome and the first-cheque card out of the way through their own buttons, so
// the flags are stored as a user would leave them.
import type { DesktopSession } from "./webdriver";

/** Skips the welcome and hides the guide's card; call on the start page of a fresh data folder. */
export async function skipOnboarding(session: DesktopSession): Promise<void> {
  await session.clickWhen(`return [...document.querySelectorAll("[data-welcome] button")].at(-1);`, [], 30_000);
  await session.waitFor(`return document.querySelector("[data-welcome]") === null;`);
  await session.click("[data-guide-dismiss]", 30_000);
  await session.waitFor(`return document.querySelector("[data-first-cheque-guide]") === null;`);
}
