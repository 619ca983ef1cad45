// The kit's overlays in Chromium, driven from the keyboard in English and Arabic: focus into and
// back out of dialogs, Escape taken by the innermost overlay, the backdrop, menus placed at a
// point, a tooltip at the window's edge, the drawer's side, toasts, and reduced motion.
import { describe, expect, it } from "vitest";
import { fixtureHarness } from "./support";

const fixture = fixtureHarness("uikit-overlays");
const page = fixture.page;
const fresh = fixture.fresh;
const focusedId = () => page().evaluate(() => document.activeElement?.id ?? "");
const focusedText = () => page().evaluate(() => document.activeElement?.textContent?.trim() ?? "");
const events = () => page().evaluate(() => window.uikit.events);
const dialogCount = () => page().evaluate(() => document.querySelectorAll('[role="dialog"]').length);
const waitForNo = (selector: string) => page().waitForFunction((s) => document.querySelector(s) === null, selector);
const waitFor = (selector: string) => page().waitForSelector(selector, { state: "visible" });
/** Waits until the element has finished moving and fading into place. */
const settled = (selector: string) =>
  page().waitForFunction((s) => {
    const element = document.querySelector(s);
    if (!element) return false;
    const style = getComputedStyle(element);
    return style.opacity === "1" && (style.transform === "none" || style.transform === "matrix(1, 0, 0, 1, 0, 0)");
  }, selector);

/** Moves focus with Tab until the element with `id` has it (as a keyboard user would). */
async function tabTo(id: string, limit = 20): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    if ((await focusedId()) === id) return;
    await page().keyboard.press("Tab");
  }
  throw new Error(`Tab never reached #${id}; focus is on "${await focusedId()}"`);
}

async function openDialog(): Promise<void> {
  await tabTo("open-dialog");
  await page().keyboard.press("Enter");
  await waitFor('[role="dialog"]');
}

describe.each(["en", "ar"] as const)("overlays in %s", (lang) => {
  const open = (reduceMotion = false) => fresh({ lang, reduceMotion });

  it("Escape closes a dialog and focus goes back to the button that opened it", async () => {
    await open();
    await openDialog();
    // Focus starts in the body (the first field), not on the header's close button.
    expect(await focusedId()).toBe("payee-name");
    await page().keyboard.press("Escape");
    await waitForNo('[role="dialog"]');
    expect(await focusedId()).toBe("open-dialog");
    expect(await events()).toEqual(["dialog:close"]);
  });

  it("Tab and Shift+Tab stay inside the dialog", async () => {
    await open();
    await openDialog();
    await page().keyboard.press("Shift+Tab");
    const closeName = lang === "ar" ? "إغلاق" : "Close";
    expect(await page().evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(closeName);
    await page().keyboard.press("Shift+Tab");
    expect(await focusedId()).toBe("dialog-save");
    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(closeName);
  });

  it("Escape in a combo box or a menu inside the dialog closes only that", async () => {
    await open();
    await openDialog();
    await tabTo("printer");
    await page().keyboard.type("o");
    await waitFor('[role="listbox"]');
    await page().keyboard.press("Escape");
    await waitForNo('[role="listbox"]');
    expect(await dialogCount()).toBe(1);
    expect(await focusedId()).toBe("printer");

    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement?.getAttribute("aria-haspopup"))).toBe("menu");
    await page().keyboard.press("ArrowDown");
    await waitFor('[role="menu"]');
    expect(await focusedText()).toBe(lang === "ar" ? "إعادة التسمية" : "Rename");
    await page().keyboard.press("Escape");
    await waitForNo('[role="menu"]');
    expect(await dialogCount()).toBe(1);
    expect(await page().evaluate(() => document.activeElement?.getAttribute("aria-haspopup"))).toBe("menu");

    // ArrowUp opens at the last item; choosing it hands focus back to the trigger.
    await page().keyboard.press("ArrowUp");
    await waitFor('[role="menu"]');
    expect(await focusedText()).toBe(lang === "ar" ? "حذف" : "Delete");
    await page().keyboard.press("ArrowDown");
    expect(await focusedText()).toBe(lang === "ar" ? "إعادة التسمية" : "Rename");
    await page().keyboard.press("End");
    await page().keyboard.press("Enter");
    await waitForNo('[role="menu"]');
    expect(await page().evaluate(() => document.activeElement?.getAttribute("aria-haspopup"))).toBe("menu");
    expect(await events()).toEqual(["menu:delete"]);

    await page().keyboard.press("Escape");
    await waitForNo('[role="dialog"]');
    expect(await focusedId()).toBe("open-dialog");
  });

  it("a press in the text field released over the backdrop does not close; a click on the backdrop does", async () => {
    await open();
    await openDialog();
    const field = (await page().locator("#payee-name").boundingBox())!;
    await page().mouse.move(field.x + 5, field.y + field.height / 2);
    await page().mouse.down();
    await page().mouse.move(3, 3, { steps: 4 });
    await page().mouse.up();
    expect(await dialogCount()).toBe(1);
    expect(await events()).toEqual([]);
    await page().mouse.click(3, 3);
    await waitForNo('[role="dialog"]');
    expect(await events()).toEqual(["dialog:close"]);
  });

  it("a dialog that cannot be dismissed has no close button and ignores Escape and the backdrop", async () => {
    await open();
    await tabTo("open-locked");
    await page().keyboard.press("Enter");
    await waitFor('[role="dialog"]');
    expect(await focusedId()).toBe("locked-done");
    expect(await page().locator('[role="dialog"] [data-overlay-header] button').count()).toBe(0);
    await page().keyboard.press("Escape");
    await page().keyboard.press("Tab");
    expect(await focusedId()).toBe("locked-done");
    await page().mouse.click(3, 3);
    expect(await dialogCount()).toBe(1);
    expect(await focusedId()).toBe("locked-done");
    expect(await events()).toEqual([]);
    await page().keyboard.press("Enter");
    await waitForNo('[role="dialog"]');
    expect(await focusedId()).toBe("open-locked");
  });

  it.each([
    [40, 40],
    [2, 4],
  ])("a menu at a point %i px from the bottom end corner opens up and towards the start, %i px inside", async (inset, gap) => {
    await open();
    await page().evaluate((near) => (document.getElementById("corner-menu")!.dataset.inset = String(near)), inset);
    await tabTo("corner-menu");
    await page().keyboard.press("Enter");
    await waitFor('[role="menu"]');
    await settled('[role="menu"]');
    const placed = await page().evaluate(() => {
      const menu = document.querySelector<HTMLElement>('[role="menu"]')!;
      const box = menu.getBoundingClientRect();
      return { left: box.left, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight, placement: menu.dataset.placement };
    });
    // Up; its end edge at the point: the right edge in left-to-right, the left edge in right-to-left.
    expect(placed.placement).toBe(lang === "ar" ? "top-start" : "top-end");
    expect(placed.bottom).toBeCloseTo(placed.height - gap, 0);
    if (lang === "ar") expect(placed.left).toBeCloseTo(gap, 0);
    else expect(placed.right).toBeCloseTo(placed.width - gap, 0);
    expect(await focusedText()).toBe(lang === "ar" ? "إعادة التسمية" : "Rename");
    await page().keyboard.press("Escape");
    await waitForNo('[role="menu"]');
    expect(await focusedId()).toBe("corner-menu");
  });

  it("a tooltip at the top edge shows at once on keyboard focus, below its element, and Escape hides it", async () => {
    await open();
    await tabTo("tip-target");
    const tooltip = await waitFor('[role="tooltip"]');
    await settled('[role="tooltip"]');
    const [tip, target] = await Promise.all([tooltip.boundingBox(), page().locator("#tip-target").boundingBox()]);
    expect(await tooltip.getAttribute("data-placement")).toBe("bottom");
    expect(tip!.y).toBeCloseTo(target!.y + target!.height + 6, 0);
    expect(await page().locator("#tip-target").getAttribute("aria-describedby")).toBe(await tooltip.getAttribute("id"));
    await page().keyboard.press("Escape");
    await waitForNo('[role="tooltip"]');
    expect(await page().locator("#tip-target").getAttribute("aria-describedby")).toBeNull();
  });

  it("the drawer enters at the end side of the page, and toasts stack at the bottom end corner", async () => {
    await open();
    await tabTo("open-drawer");
    await page().keyboard.press("Enter");
    await waitFor('[role="dialog"]');
    // The sheet comes to rest against the window's end edge: the right one, or the left in Arabic.
    await page().waitForFunction((rtl) => {
      const box = document.querySelector('[role="dialog"]')!.getBoundingClientRect();
      return rtl ? Math.abs(box.left) < 0.5 : Math.abs(box.right - innerWidth) < 0.5;
    }, lang === "ar");
    await page().keyboard.press("Escape");
    await waitForNo('[role="dialog"]');
    expect(await focusedId()).toBe("open-drawer");

    await tabTo("show-toast");
    await page().keyboard.press("Enter");
    const toast = await waitFor('[data-toast="toast-1"]');
    expect(await toast.getAttribute("role")).toBe("status");
    // The stack rests 1 rem from the bottom end corner.
    await page().waitForFunction((rtl) => {
      const box = document.querySelector('[data-toast="toast-1"]')!.getBoundingClientRect();
      return Math.abs(innerHeight - box.bottom - 16) < 0.5 && (rtl ? Math.abs(box.left - 16) < 0.5 : Math.abs(innerWidth - box.right - 16) < 0.5);
    }, lang === "ar");
  });

  it("reduced motion opens and closes a dialog at once", async () => {
    /** Opens the dialog and answers its opacity in the first frame after it appears. */
    const openingOpacity = async () => {
      await tabTo("open-dialog");
      await page().evaluate(() => {
        const watch = window as unknown as { openingOpacity: Promise<string> };
        watch.openingOpacity = new Promise<string>((resolve) => {
          const observer = new MutationObserver(() => {
            const dialog = document.querySelector('[role="dialog"]');
            if (!dialog) return;
            observer.disconnect();
            requestAnimationFrame(() => resolve(getComputedStyle(dialog).opacity));
          });
          observer.observe(document.body, { childList: true, subtree: true });
        });
      });
      await page().keyboard.press("Enter");
      return page().evaluate(() => (window as unknown as { openingOpacity: Promise<string> }).openingOpacity);
    };
    // With motion, the dialog is only beginning to appear in its first frame.
    await open();
    expect(Number(await openingOpacity())).toBeLessThan(0.9);

    await open(true);
    expect(await openingOpacity()).toBe("1");
    await page().keyboard.press("Escape");
    const gone = await page().evaluate(
      () => new Promise<boolean>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => resolve(!document.querySelector('[role="dialog"]')))))),
    );
    expect(gone).toBe(true);
  });
});
