// @vitest-environment jsdom
// The alignment dialog over a real migrated database, with the print service stubbed.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../../app/data/dbClient";
import { createRepos, type Repos } from "../../app/data/repos";
import { migratedDb, sampleTemplate } from "../../app/data/repos/testing/fixtures";
import type { Services } from "../../app/data/services";
import { initI18n } from "../../app/i18n";
import { ToastProvider } from "../../app/ui";

let repos: Repos;
let db: DbClient;
vi.mock("../../app/data/services", () => ({ getServices: (): Partial<Services> => ({ db, repos }) }));
// jsdom has no canvas to measure with: a text as wide as it is long is enough for the preview.
vi.mock("../../app/render/measure", () => ({ getTextMeasurer: () => (text: string) => text.length }));
vi.mock("../../app/render/fonts", async (original) => ({ ...(await original()), printFontsSettled: () => Promise.resolve() }));

const { PrintCancelledError, printService } = await import("../../app/print");
const { AlignmentDialog } = await import("./AlignmentDialog");

beforeAll(async () => {
  await initI18n("en");
});

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  await repos.templates.save(sampleTemplate("tpl-1", { name: "Main account" }));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function openDialog(onClose = vi.fn()) {
  render(
    <ToastProvider closeLabel="Close">
      <AlignmentDialog open onClose={onClose} />
    </ToastProvider>,
  );
  return onClose;
}

const dialog = () => screen.getByRole("dialog");
const button = (name: string | RegExp) => within(dialog()).getByRole("button", { name });
const stepShown = () => dialog().querySelector("[data-alignment-step]")?.getAttribute("data-alignment-step");
const stepLabels = () => Array.from(dialog().querySelectorAll("[data-step]")).map((step) => step.getAttribute("data-step"));
const summary = (key: string) => dialog().querySelector(`[data-summary=${key}]`)?.textContent;

/**
 * The templates, the printer profiles and the stored correction are read from sql.js first: several
 * queries, not one tick, and seconds on a loaded machine.
 */
async function printReady() {
  await waitFor(() => expect((button("Print test page") as HTMLButtonElement).disabled).toBe(false), { timeout: 20_000 });
}

describe("AlignmentDialog", () => {
  it("leads a printer of unknown face through every step and stores the face, the test time and the correction", async () => {
    const print = vi.spyOn(printService, "print").mockResolvedValue();
    openDialog();
    await printReady();
    expect((screen.getByLabelText("Template") as HTMLSelectElement).value).toBe("tpl-1");
    await waitFor(() => expect(stepLabels()).toEqual(["print", "face", "hold", "adjust", "save"]));
    expect(dialog().querySelector("[data-feeding-guide=insert] [data-guide-variant=insert]")).not.toBeNull();

    await act(async () => fireEvent.click(button("Print test page")));
    expect(print).toHaveBeenCalledTimes(1);
    const [jobs, profile, options] = print.mock.calls[0]!;
    expect(jobs).toHaveLength(1);
    expect(jobs[0]!.snapshot.templateId).toBe("tpl-1");
    expect(jobs[0]!.snapshot.name).toMatch(/^Alignment test · Main account · Default printer · \d\d\/\d\d\/\d{4}$/);
    expect(jobs[0]!.snapshot.fields.every((field) => field.id.startsWith("align-"))).toBe(true);
    expect(profile.printerName).toBe("Default");
    expect(options).toEqual({ alignmentTest: true, adjustments: { "tpl-1": { offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 } }, printer: null });
    await waitFor(() => expect(stepShown()).toBe("face"));
    expect((await repos.printerSetup.get("Default"))?.testPrintedAt).not.toBeNull();

    await act(async () => fireEvent.click(within(dialog().querySelector("[data-face-choice=down]") as HTMLElement).getByRole("button")));
    await waitFor(() => expect(stepShown()).toBe("hold"));
    expect((await repos.printerSetup.get("Default"))?.face).toBe("down");
    // The face stays in the indicator once answered, so going back still lands where it was.
    expect(stepLabels()).toHaveLength(5);

    fireEvent.click(button("Next"));
    fireEvent.click(button("More: Move across"));
    fireEvent.click(button("More: Move across"));
    expect(summary("moveAcross")).toBe("+1.0 mm");
    expect((screen.getByLabelText("Move across") as HTMLInputElement).value).toBe("1.0");

    fireEvent.change(screen.getByLabelText(/Ruler across/), { target: { value: "90" } });
    expect([summary("scaleAcross"), summary("scaleDown")]).toEqual(["111.11 %", "111.11 %"]);
    expect(dialog().querySelector("[data-out-of-range]")?.textContent).toContain("within 20 mm and scales between 95 % and 105 %");
    expect([(button("Save correction") as HTMLButtonElement).disabled, (button("Print again") as HTMLButtonElement).disabled]).toEqual([true, true]);

    fireEvent.change(screen.getByLabelText(/Ruler across/), { target: { value: "99" } });
    fireEvent.change(screen.getByLabelText(/Ruler down/), { target: { value: "49.5" } });
    expect([summary("scaleAcross"), summary("scaleDown")]).toEqual(["101.01 %", "101.01 %"]);
    expect(dialog().querySelector("[data-out-of-range]")).toBeNull();

    await act(async () => fireEvent.click(button("Print again")));
    expect(print.mock.calls[1]![2]!.adjustments).toEqual({ "tpl-1": { offsetXMm: 1, offsetYMm: 0, scaleX: 101.01, scaleY: 101.01 } });
    expect(stepShown()).toBe("adjust");

    await act(async () => fireEvent.click(button("Save correction")));
    await waitFor(() => expect(stepShown()).toBe("save"));
    expect(await repos.printAdjustments.get("Default", "tpl-1")).toEqual({ offsetXMm: 1, offsetYMm: 0, scaleX: 101.01, scaleY: 101.01 });
    expect((await repos.printerSetup.get("Default"))?.correctionsSavedAt).not.toBeNull();
    expect(dialog().textContent).toContain("Correction saved for");
    expect(summary("scaleDown")).toBe("101.01 %");

    // An earlier step is reached through the indicator.
    fireEvent.click(within(dialog().querySelector("[data-step=hold]") as HTMLElement).getByRole("button"));
    expect(stepShown()).toBe("hold");
    // The whole flow, from the first render of the dialog: seconds alone, several times that on a
    // machine busy with other suites.
  }, 90_000);

  it("skips the face for a printer whose face is known, and starts from the stored correction", async () => {
    await repos.printerSetup.setFace("Default", "up");
    await repos.printAdjustments.save("Default", "tpl-1", { offsetXMm: -2, offsetYMm: 1.5, scaleX: 101, scaleY: 99 });
    vi.spyOn(printService, "print").mockResolvedValue();
    openDialog();
    await printReady();
    await waitFor(() => expect(stepLabels()).toEqual(["print", "hold", "adjust", "save"]));
    await act(async () => fireEvent.click(button("Print test page")));
    await waitFor(() => expect(stepShown()).toBe("hold"));
    fireEvent.click(button("Next"));
    expect([summary("moveAcross"), summary("moveDown"), summary("scaleAcross"), summary("scaleDown")]).toEqual([
      "-2.0 mm",
      "+1.5 mm",
      "101.00 %",
      "99.00 %",
    ]);
  });

  it("corrects the scale each sheet was printed with: three rounds on a simulated printer reach its true scale", async () => {
    // The printer: a stored 101.01 % whose ruler now measures 100.5 mm across; it prints
    // 0.5 % short across and 0.8 % short down. Lengths are measured to a tenth of a millimetre.
    const factor = { x: 100.5 / 101.01, y: 0.992 };
    const measure = (nominal: number, percent: number, f: number) => String(Math.round(nominal * (percent / 100) * f * 10) / 10);
    await repos.printerSetup.setFace("Default", "up");
    await repos.printAdjustments.save("Default", "tpl-1", { offsetXMm: 0, offsetYMm: 0, scaleX: 101.01, scaleY: 101.01 });
    const print = vi.spyOn(printService, "print").mockResolvedValue();
    const lastSheet = () => print.mock.calls.at(-1)![2]!.adjustments!["tpl-1"]!;
    openDialog();
    await printReady();
    await act(async () => fireEvent.click(button("Print test page")));
    await waitFor(() => expect(stepShown()).toBe("hold"));
    fireEvent.click(button("Next"));

    const across = () => screen.getByLabelText(/Ruler across/) as HTMLInputElement;
    const down = () => screen.getByLabelText(/Ruler down/) as HTMLInputElement;
    const shown: string[][] = [];
    for (let round = 0; round < 3; round += 1) {
      const sheet = lastSheet();
      fireEvent.change(across(), { target: { value: measure(100, sheet.scaleX, factor.x) } });
      if (round > 0) fireEvent.change(down(), { target: { value: measure(50, sheet.scaleY, factor.y) } });
      shown.push([across().value, summary("scaleAcross")!, summary("scaleDown")!]);
      await act(async () => fireEvent.click(button("Print again")));
      // The lengths were measured on the last sheet; the next one is measured afresh.
      expect([across().value, down().value]).toEqual(["", ""]);
    }
    expect(shown[0]).toEqual(["100.5", "100.51 %", "100.51 %"]);
    expect(print).toHaveBeenCalledTimes(4);
    const final = lastSheet();
    expect(Math.abs(final.scaleX - 100 / factor.x)).toBeLessThan(0.11);
    expect(Math.abs(final.scaleY - 100 / factor.y)).toBeLessThan(0.21);
    expect([measure(100, final.scaleX, factor.x), measure(50, final.scaleY, factor.y)]).toEqual(["100", "50"]);

    await act(async () => fireEvent.click(button("Save correction")));
    await waitFor(() => expect(stepShown()).toBe("save"));
    expect(await repos.printAdjustments.get("Default", "tpl-1")).toEqual({ offsetXMm: 0, offsetYMm: 0, scaleX: final.scaleX, scaleY: final.scaleY });
  });

  it("shows print and save failures and stays put; a failed record of the test time is only logged", async () => {
    await repos.printerSetup.setFace("Default", "up");
    const print = vi.spyOn(printService, "print");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    openDialog();
    await printReady();

    print.mockRejectedValueOnce(new Error("PrinterUnavailable"));
    await act(async () => fireEvent.click(button("Print test page")));
    expect(await screen.findByText("The test page could not be printed: PrinterUnavailable")).toBeTruthy();
    expect(stepShown()).toBe("print");

    print.mockRejectedValueOnce(new PrintCancelledError());
    await act(async () => fireEvent.click(button("Print test page")));
    expect(await screen.findByText("Printing was cancelled. Nothing was recorded as printed.")).toBeTruthy();
    expect(stepShown()).toBe("print");

    print.mockResolvedValue();
    vi.spyOn(repos.printerSetup, "markTestPrinted").mockRejectedValueOnce(new Error("locked"));
    await act(async () => fireEvent.click(button("Print test page")));
    await waitFor(() => expect(stepShown()).toBe("hold"));
    expect(warn).toHaveBeenCalledWith("alignment: the test print could not be recorded", expect.any(Error));

    fireEvent.click(button("Next"));
    vi.spyOn(repos.printAdjustments, "save").mockRejectedValueOnce(new Error("disk full"));
    await act(async () => fireEvent.click(button("Save correction")));
    expect(await screen.findByText("The correction could not be saved: disk full")).toBeTruthy();
    expect(stepShown()).toBe("adjust");
  });

  it("cannot be dismissed while the test prints", async () => {
    let finish: () => void = () => undefined;
    vi.spyOn(printService, "print").mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    const onClose = openDialog();
    await printReady();
    await act(async () => fireEvent.click(button("Print test page")));
    expect(within(dialog()).getAllByRole("button", { name: "Close" }).every((close) => (close as HTMLButtonElement).disabled)).toBe(true);
    fireEvent.keyDown(dialog(), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => finish());
    fireEvent.keyDown(dialog(), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
