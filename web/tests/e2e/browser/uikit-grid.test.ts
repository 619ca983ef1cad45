// The data grid in Chromium from the keyboard, in English and Arabic: editing a cell, Escape in an
// editor inside a dialog, the header box with a selection it does not show, groups, and a batch of
// 5,000 rows drawn a screenful at a time.
import { describe, expect, it } from "vitest";
import { fixtureHarness } from "./support";

const fixture = fixtureHarness("uikit-grid");
const page = fixture.page;
const fresh = fixture.fresh;
const events = () => page().evaluate(() => window.uikit.events);
/** What has focus: "cell:<row>:<column>", "editor:<kind>", or the element's label. */
const focused = () =>
  page().evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    if (!element) return "";
    if (element.matches("td[data-col]")) return `cell:${element.closest("tr")!.dataset.rowId}:${element.dataset.col}`;
    if (element.dataset.cellEditor) return `editor:${element.dataset.cellEditor}`;
    return element.getAttribute("aria-label") ?? element.textContent ?? "";
  });

async function tabTo(wanted: string | RegExp, limit = 40): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    const now = await focused();
    if (typeof wanted === "string" ? now === wanted : wanted.test(now)) return;
    await page().keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${String(wanted)}`);
}

const cellText = (row: string, column: string) => page().locator(`tr[data-row-id="${row}"] td[data-col="${column}"]`).textContent();

describe.each(["en", "ar"] as const)("the grid in %s", (lang) => {
  const text = lang === "ar" ? { selectAll: "تحديد كل الشيكات", collapse: "طي يناير", expand: "توسيع يناير" } : { selectAll: "Select every cheque", collapse: "Collapse January", expand: "Expand January" };

  it("edits a cell: Tab to it, F2, type, Enter, and focus is back on the cell", async () => {
    await fresh({ lang, params: { rows: 6 } });
    // Row 1 is printed, so its cells cannot be edited and take no focus.
    await tabTo(/^cell:/);
    expect(await focused()).toBe("cell:r2:date");
    await tabTo("cell:r2:payee");
    await page().keyboard.press("F2");
    expect(await focused()).toBe("editor:text");
    await page().keyboard.type("Nour");
    await page().keyboard.press("Enter");
    expect(await focused()).toBe("cell:r2:payee");
    expect(await cellText("r2", "payee")).toBe("Nour");
    // Enter opens it again; leaving it unchanged reports nothing.
    await page().keyboard.press("Enter");
    expect(await focused()).toBe("editor:text");
    await page().keyboard.press("Enter");
    expect(await events()).toEqual(["edit:r2:payee:Nour"]);
    // Numbers are typed left to right, whatever the page's direction.
    await tabTo("cell:r2:amount");
    await page().keyboard.press("F2");
    expect(await page().evaluate(() => getComputedStyle(document.activeElement!).direction)).toBe("ltr");
  });

  it("Escape in a cell editor inside a dialog cancels the edit and keeps the dialog", async () => {
    await fresh({ lang, params: { rows: 6, modal: true, maxHeight: 300 } });
    await tabTo("cell:r2:payee");
    await page().keyboard.press("Enter");
    await page().keyboard.type("Zed");
    await page().keyboard.press("Escape");
    expect(await focused()).toBe("cell:r2:payee");
    expect(await page().locator('[role="dialog"]').count()).toBe(1);
    expect(await cellText("r2", "payee")).not.toBe("Zed");
    expect(await events()).toEqual([]);
    // Escape from the cell itself is the dialog's again.
    await page().keyboard.press("Escape");
    expect(await events()).toEqual(["modal:close"]);
  });

  it("the header box selects the shown rows and keeps a selected row it does not show", async () => {
    await fresh({ lang, params: { rows: 4, selected: ["outside", "r2"] } });
    await tabTo(text.selectAll);
    expect(await page().evaluate(() => (document.activeElement as HTMLInputElement).indeterminate)).toBe(true);
    await page().keyboard.press("Space");
    await page().keyboard.press("Space");
    expect(await events()).toEqual(["selection:5+outside", "selection:1+outside"]);
    expect(await page().locator('tbody input[type="checkbox"]:checked').count()).toBe(0);
  });

  it("a group collapses and expands from the keyboard", async () => {
    await fresh({ lang, params: { rows: 8, groups: true } });
    await tabTo(text.collapse);
    await page().keyboard.press("Enter");
    expect(await page().locator('tr[data-row-id="r1"]').count()).toBe(0);
    expect(await page().locator('tr[data-group="2025-01"]').getAttribute("data-collapsed")).toBe("true");
    expect(await focused()).toBe(text.expand);
    await page().keyboard.press("Space");
    expect(await page().locator('tr[data-row-id="r1"]').count()).toBe(1);
    expect(await events()).toEqual(["collapsed:2025-01", "collapsed:"]);
  });

  it("caps a grid at the whole of its box, as the batch review does: a screenful drawn and the grid's own area scrolling", async () => {
    await fresh({ lang, params: { rows: 5000, maxHeight: "100%" } });
    await page().locator('tr[data-row-id="r1"]').waitFor();
    expect(await page().locator("tbody tr[data-row-id]").count()).toBeLessThan(80);
    const fit = await page()
      .locator("[data-data-grid]")
      .evaluate((grid) => {
        const box = document.querySelector("[data-testid=scroller]")!.getBoundingClientRect();
        const frame = grid.parentElement!.getBoundingClientRect();
        return { scrolls: grid.scrollHeight > grid.clientHeight, inBox: frame.bottom <= box.bottom + 1 };
      });
    expect(fit).toEqual({ scrolls: true, inBox: true });
  });

  // English scrolls the grid's own area (sticky header); Arabic scrolls the page's box around it.
  const own = lang === "en";
  it(`draws 5,000 rows a screenful at a time, edits the last one, and commits an editor that scrolls away (${own ? "own scroll area" : "scrolling ancestor"})`, async () => {
    await fresh({ lang, params: own ? { rows: 5000, maxHeight: 420 } : { rows: 5000 } });
    const scroller = own ? page().locator("[data-data-grid]") : page().getByTestId("scroller");
    expect(await page().locator("table").getAttribute("aria-rowcount")).toBe("5001");
    expect(await page().locator("tbody tr[data-row-id]").count()).toBeLessThan(80);

    // An open editor whose row scrolls out of view keeps what was typed.
    await tabTo("cell:r2:memo");
    await page().keyboard.press("F2");
    await page().keyboard.type("Kept");
    await scroller.evaluate((element) => element.scrollTo(0, 200_000));
    await page().locator('tr[data-row-id="r5000"]').waitFor();
    expect(await events()).toEqual(["edit:r2:memo:Kept"]);

    const last = page().locator('tr[data-row-id="r5000"]');
    expect(await last.getAttribute("aria-rowindex")).toBe("5001");
    await last.locator('td[data-col="payee"]').focus();
    await page().keyboard.press("F2");
    await page().keyboard.type("Last payee");
    await page().keyboard.press("Enter");
    expect(await cellText("r5000", "payee")).toBe("Last payee");
    expect(await events()).toEqual(["edit:r2:memo:Kept", "edit:r5000:payee:Last payee"]);
    if (own) {
      // The header row still sits at the top of the scrolled area.
      const [header, area] = await Promise.all([page().locator("thead").boundingBox(), scroller.boundingBox()]);
      expect(Math.abs(header!.y - area!.y)).toBeLessThanOrEqual(1);
    }
    // Back at the top, the edit made before scrolling is there.
    await scroller.evaluate((element) => element.scrollTo(0, 0));
    await page().locator('tr[data-row-id="r2"]').waitFor();
    expect(await cellText("r2", "memo")).toBe("Kept");
  });
});
