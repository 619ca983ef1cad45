// @vitest-environment jsdom
// The history's cheque actions over a real database, with the printer and the PDF save stood in.
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../../app/data/dbClient";
import { createRepos, type Repos } from "../../app/data/repos";
import type { HistoryEntry } from "../../app/data/repos/history";
import { insertCheque, migratedDb, sampleTemplate } from "../../app/data/repos/testing/fixtures";
import type { ChequeJob } from "../../app/model/cheque";
import { newField } from "../../app/model/fields";
import { ToastProvider } from "../../app/ui";
import { renderWithI18n } from "../../app/ui/testing/renderWithI18n";
import type { HistoryActions } from "./historyActions";

const host = vi.hoisted(() => ({
  print: vi.fn<(jobs: readonly ChequeJob[], profile: unknown, options: unknown) => Promise<void>>(),
  exportPdf: vi.fn<(jobs: readonly ChequeJob[], fileName: string) => Promise<string | null>>(),
}));
let db: DbClient;
let repos: Repos;
vi.mock("../../app/data/services", () => ({ getServices: () => ({ db, repos }) }));
vi.mock("../../app/print/printService", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/print/printService")>()),
  printService: { print: host.print, exportPdf: vi.fn() },
}));
vi.mock("../../app/print/printers", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/print/printers")>()),
  listPrinters: async () => ({ printers: [], defaultPrinter: null }),
}));
vi.mock("../../app/print", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/print")>()),
  exportChequesPdf: host.exportPdf,
}));
// jsdom has no canvas: a text is as wide as it is long.
vi.mock("../../app/render/measure", () => ({ getTextMeasurer: () => (text: string) => text.length }));
vi.mock("../../app/render/fonts", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/render/fonts")>()),
  printFontsSettled: () => Promise.resolve(),
}));

const { useHistoryActions } = await import("./useHistoryActions");

const onChanged = vi.fn();
const hook: { current: HistoryActions | null } = { current: null };
function Probe() {
  hook.current = useHistoryActions({ onChanged, pdfName: "Pay: March?" });
  return <>{hook.current.overlays}</>;
}

const actions = () => hook.current as HistoryActions;
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const toasts = () => document.querySelector<HTMLElement>("[data-toast-stack]")!;

async function rows(...ids: string[]): Promise<HistoryEntry[]> {
  const all = await repos.history.listAll({});
  return ids.map((id) => all.find((row) => row.id === id)!);
}

const stored = async () =>
  (await db.select<Record<string, unknown>>("SELECT id, status, printed_at, printer_name, output_path, template_snapshot_json FROM cheques ORDER BY id")).map((row) => ({ ...row }));

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  host.print.mockReset().mockResolvedValue(undefined);
  host.exportPdf.mockReset().mockResolvedValue("/home/user/out.pdf");
  onChanged.mockReset();
  // A bilingual template not edited since its cheques were made; "arabic" was recorded in Arabic
  // while its snapshot kept the English fields.
  await repos.templates.save(sampleTemplate("tpl-1", { fields: [newField("payee", { id: "payee" }), newField("date", { id: "date" })], updatedAt: "2024-01-01T00:00:00.000Z" }));
  const at = "2024-03-01T00:00:00.000Z";
  await insertCheque(db, { id: "a-draft", status: "draft", payee: "Ali", amount: "10", date: "2024-03-01", createdAt: at });
  await insertCheque(db, { id: "b-printed", status: "printed", printedAt: at, payee: "Badr", amount: "20", createdAt: at });
  await insertCheque(db, { id: "c-exported", status: "exported_pdf", outputPath: "/old.pdf", payee: "Cala", amount: "30", createdAt: at });
  await insertCheque(db, { id: "d-void", status: "void", payee: "Dina", amount: "40", createdAt: at });
  await insertCheque(db, { id: "e-arabic", status: "printed", printedAt: at, payee: "سارة", amount: "1234.5", date: "2024-03-10", language: "ar", createdAt: at });
  await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <Probe />
    </ToastProvider>,
  );
});

afterEach(() => {
  cleanup();
  hook.current = null;
});

describe("reprinting", () => {
  it("records nothing until confirmed; two good of three: the draft printed, the other reprinted, one time", async () => {
    const before = await stored();
    act(() => {
      void actions().reprint(rowsSync.current);
    });
    const dialog = await screen.findByRole("dialog", { name: "Reprint 3 cheques" });
    expect(within(dialog).getByText("Reprints use the layout saved with each cheque, even if the template changed since.")).toBeTruthy();
    expect(await stored()).toEqual(before);

    fireEvent.click(button("Print"));
    fireEvent.click(await screen.findByRole("button", { name: "Some did not" }));
    const lastGood = screen.getByLabelText("Last good cheque") as HTMLSelectElement;
    expect(Array.from(lastGood.options, (option) => option.textContent)).toContain("01/03/2024 · Ali · 10.00");
    fireEvent.change(lastGood, { target: { value: "2" } });
    fireEvent.click(button("Save"));
    await within(toasts()).findByText("2 cheques saved as reprinted");

    expect(host.print.mock.calls[0]![0].map((job) => job.chequeId)).toEqual(["a-draft", "b-printed", "c-exported"]);
    const after = await stored();
    const [draft, printed, exported] = after;
    expect([draft!.status, printed!.status, exported]).toEqual(["printed", "reprinted", before[2]]);
    expect(draft!.printed_at).toBe(printed!.printed_at);
    expect(draft!.printer_name).toBe("Default");
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it("leaves out, and names, a cheque stored without an amount above zero; one alone opens nothing", async () => {
    const at = "2024-03-01T00:00:00.000Z";
    await insertCheque(db, { id: "f-zero", status: "printed", printedAt: at, payee: "Fadi", amount: "0", createdAt: at });
    await insertCheque(db, { id: "g-blank", status: "exported_pdf", payee: "Ghada", amount: "", createdAt: at });
    const mixed = await rows("f-zero", "a-draft", "g-blank");
    act(() => {
      void actions().reprint(mixed);
    });
    const dialog = await screen.findByRole("dialog", { name: "Reprint the cheque" });
    expect(within(dialog).getByText(/^Left out — no amount above zero: 2 cheques/).textContent).toContain("\u2068");
    fireEvent.click(button("Print anyway"));
    await screen.findByRole("button", { name: "Yes, it printed" });
    expect(host.print.mock.calls[0]![0].map((job) => job.chequeId)).toEqual(["a-draft"]);
    fireEvent.click(button("No"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    act(() => {
      void actions().reprint(mixed.slice(0, 1));
    });
    act(() => {
      void actions().savePdfFor(mixed.slice(2));
    });
    await waitFor(() => expect(within(toasts()).getAllByText(/^Left out — no amount above zero/)).toHaveLength(2));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(host.exportPdf).not.toHaveBeenCalled();
    expect(host.print).toHaveBeenCalledTimes(1);
  });

  it("opens nothing for void cheques only", async () => {
    act(() => {
      void actions().reprint(rowsSync.void);
    });
    act(() => {
      void actions().savePdfFor(rowsSync.void);
    });
    await act(async () => undefined);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(host.exportPdf).not.toHaveBeenCalled();
  });
});

// Rows read once per test, handed to the hook as the screens would.
const rowsSync: { current: HistoryEntry[]; void: HistoryEntry[] } = { current: [], void: [] };
beforeEach(async () => {
  rowsSync.current = await rows("a-draft", "b-printed", "c-exported");
  rowsSync.void = await rows("d-void");
});

describe("exporting a PDF again", () => {
  it("saves the layout in the recorded language under the given name, and changes no cheque", async () => {
    const before = await stored();
    const selection = await rows("d-void", "e-arabic", "a-draft");
    act(() => {
      void actions().savePdfFor(selection);
    });
    await within(toasts()).findByText("PDF saved");
    const [jobs, fileName] = host.exportPdf.mock.calls[0]!;
    expect(fileName).toBe("Pay- March-.pdf");
    expect(jobs.map((job) => job.chequeId)).toEqual(["e-arabic", "a-draft"]);
    expect(jobs[0]!.snapshot.fields.map((field) => field.lang)).toEqual(["ar", "ar", "ar"]);
    // A cheque without a recorded language prints exactly as stored.
    expect(jobs[1]!.snapshot).toEqual((await repos.history.getMany(["a-draft"]))[0]!.snapshot);
    expect(await stored()).toEqual(before);
    expect(onChanged).not.toHaveBeenCalled();
  });

  it.each([
    ["a closed save dialog shows nothing", null, null],
    ["a failure shows why", new Error("disk full"), "disk full"],
  ])("%s", async (_name, outcome, shown) => {
    if (outcome instanceof Error) host.exportPdf.mockRejectedValue(outcome);
    else host.exportPdf.mockResolvedValue(outcome);
    act(() => {
      void actions().savePdfFor(rowsSync.current);
    });
    await waitFor(() => expect(host.exportPdf).toHaveBeenCalled());
    await act(async () => undefined);
    expect(within(toasts()).queryByText("PDF saved")).toBeNull();
    if (shown) expect((await within(toasts()).findByRole("alert")).textContent).toContain(shown);
    else expect(within(toasts()).queryByRole("alert")).toBeNull();
  });
});

describe("voiding", () => {
  it.each([
    ["a selection holding a void cheque", undefined, "Void these cheques?", "3 cheques will be marked void. They stay in History, crossed out. Destroy the paper leaves too.", "Void 3 cheques"],
    ["a whole batch", "March", "Void these cheques?", "3 cheques in “\u2068March\u2069” will be marked void. Printed paper is not affected.", "Void 3 cheques"],
  ])("%s: counts and voids only the others", async (_name, name, title, body, confirm) => {
    const selection = await rows("d-void", "a-draft", "b-printed", "c-exported");
    act(() => {
      void actions().askVoid(selection, name);
    });
    const dialog = await screen.findByRole("dialog", { name: title });
    expect(within(dialog).getByText(body)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: confirm }));
    await within(toasts()).findByText("3 cheques voided");
    expect((await stored()).map((row) => row.status)).toEqual(["void", "void", "void", "void", "printed"]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it("asks about one cheque in its own words, and not at all about a void one", async () => {
    act(() => {
      void actions().askVoid(rowsSync.void);
    });
    await act(async () => undefined);
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => {
      void actions().askVoid(rowsSync.current.slice(0, 1));
    });
    const dialog = await screen.findByRole("dialog", { name: "Void this cheque?" });
    expect(within(dialog).getByText("The cheque stays in History, crossed out. Destroy the paper leaf too.")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((await stored())[0]!.status).toBe("draft");
  });

  it("keeps the writes before a failing one, and the dialog open, with no success and no reload", async () => {
    const setStatus = repos.cheques.setStatus;
    let calls = 0;
    repos.cheques.setStatus = async (...args) => {
      calls += 1;
      if (calls === 2) throw new Error("database is locked");
      return setStatus(...args);
    };
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    act(() => {
      void actions().askVoid(rowsSync.current);
    });
    fireEvent.click(await screen.findByRole("button", { name: "Void 3 cheques" }));
    expect((await within(toasts()).findByRole("alert")).textContent).toContain("The database is busy. Try again in a moment.");
    expect((await stored()).map((row) => row.status)).toEqual(["void", "printed", "exported_pdf", "void", "printed"]);
    expect(screen.getByRole("dialog", { name: "Void these cheques?" })).toBeTruthy();
    expect(within(toasts()).queryByText(/voided/)).toBeNull();
    expect(onChanged).not.toHaveBeenCalled();
  });
});

describe("the row menu and the preview", () => {
  it("offers only Show cheque for a void cheque", async () => {
    const anchor = document.body.appendChild(document.createElement("button"));
    act(() => {
      void actions().openMenu(rowsSync.void[0]!, anchor);
    });
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => [item.textContent, item.getAttribute("aria-disabled") === "true"])).toEqual([
      ["Reprint", true],
      ["Show cheque", false],
      ["Export PDF", true],
      ["Void cheque", true],
    ]);
  });

  it("shows a cheque's facts in a drawer, and Reprint from it opens the print dialog at once", async () => {
    const [row] = await rows("e-arabic");
    act(() => {
      void actions().showPreview(row!);
    });
    const drawer = await screen.findByRole("dialog", { name: "سارة" });
    expect(actions().previewId).toBe("e-arabic");
    expect(within(drawer).getByText("10/03/2024")).toBeTruthy();
    expect(within(drawer).getByText("1,234.50")).toBeTruthy();
    expect(within(drawer).getByText("Printed")).toBeTruthy();
    expect(within(drawer).getByText("Reprints use the layout saved with this cheque, even if the template changed since.")).toBeTruthy();
    fireEvent.click(within(drawer).getByRole("button", { name: "Reprint" }));
    expect(await screen.findByRole("dialog", { name: "Reprint the cheque" })).toBeTruthy();
  });
});
