// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import * as XLSX from "@e965/xlsx";
import i18next from "i18next";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setUpI18n } from "../../app/i18n/initI18n";
import { ToastProvider } from "../../app/ui";
import { historyEntry } from "./testing/entries";
import { useHistoryExport, type HistoryExport } from "./useHistoryExport";
import { workbookFileName } from "./historyExport";

const files = vi.hoisted(() => ({ save: vi.fn<(bytes: Uint8Array, name: string, filters: unknown) => Promise<string | null>>() }));
vi.mock("../../app/files", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/files")>()),
  saveToChosenFile: files.save,
}));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  files.save.mockReset();
});

async function mountExport(language: "en" | "ar") {
  const i18n = await setUpI18n(i18next.createInstance(), language);
  const hook: { current: HistoryExport | null } = { current: null };
  function Probe() {
    hook.current = useHistoryExport();
    return <p data-exporting={String(hook.current.exporting)} />;
  }
  render(
    <I18nextProvider i18n={i18n}>
      <ToastProvider closeLabel="Close">
        <Probe />
      </ToastProvider>
    </I18nextProvider>,
  );
  return hook as { current: HistoryExport };
}

const rows = [
  historyEntry({ id: "a", values: { payee: "Ali", amount: "5", date: "2024-03-10" }, status: "exported_pdf", printerName: "Default", language: "en" }),
  historyEntry({ id: "b", batchId: "b1", batchName: " Payments.XLSX ", values: { payee: "سارة" } }),
];

describe("exporting the history to Excel", () => {
  it.each([
    ["March.XLSX", "March.xlsx"],
    ["data.csv.xls", "data.csv.xlsx"],
    ["Pay:ments?", "Pay-ments-.xlsx"],
    ["الشيكات", "الشيكات.xlsx"],
    ["", "file.xlsx"],
  ])("names the file of %j %j", (name, file) => {
    expect(workbookFileName(name)).toBe(file);
  });

  it("writes the Arabic labels, the done time and the batch's title, and says when the file is saved", async () => {
    const hook = await mountExport("ar");
    let release!: () => void;
    const loaded = new Promise<void>((resolve) => (release = resolve));
    files.save.mockResolvedValue("/tmp/الشيكات.xlsx");
    let run!: Promise<void>;
    act(() => {
      run = hook.current.exportRows(async () => (await loaded, rows), "الشيكات");
    });
    expect(document.querySelector("[data-exporting]")?.getAttribute("data-exporting")).toBe("true");
    await act(async () => {
      release();
      await run;
    });
    expect(document.querySelector("[data-exporting]")?.getAttribute("data-exporting")).toBe("false");
    const [bytes, name, filters] = files.save.mock.calls[0]!;
    expect(name).toBe("الشيكات.xlsx");
    expect(filters).toEqual([{ name: "مصنف Excel", extensions: ["xlsx"] }]);
    const book = XLSX.read(bytes);
    expect(book.SheetNames).toEqual(["الشيكات"]);
    const sheet = book.Sheets["الشيكات"]!;
    expect([sheet.A1?.v, sheet.F2?.v, sheet.J2?.v, sheet.B3?.v]).toEqual(["التاريخ", "صُدِّر PDF", "الإنجليزية", "سارة"]);
    // An export counts from when it was written; a batch is named by its title.
    expect(sheet.G2?.t).toBe("n");
    expect([sheet.E2?.v, sheet.E3?.v]).toEqual(["", "Payments"]);
    expect(sheet.H2?.v).toBe("الطابعة الافتراضية");
    expect(screen.getByText("حُفظ ملف Excel")).toBeTruthy();
  });

  it("shows nothing when the save dialog is closed", async () => {
    const hook = await mountExport("en");
    files.save.mockResolvedValue(null);
    await act(() => hook.current.exportRows(async () => rows, "Cheques"));
    expect(screen.queryByText("Excel file saved")).toBeNull();
    expect(screen.queryByText("Something went wrong")).toBeNull();
  });

  it.each([
    ["reading the rows", () => Promise.reject(new Error("db gone")), () => Promise.resolve("/x.xlsx")],
    ["writing the file", () => Promise.resolve(rows), () => Promise.reject(new Error("EBUSY: file is open"))],
  ])("reports a failure %s, and is no longer busy", async (_name, loader, save) => {
    const hook = await mountExport("en");
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    files.save.mockImplementation(save);
    await act(() => hook.current.exportRows(loader, "Cheques"));
    expect(logged).toHaveBeenCalledWith("history: Excel export failed", expect.any(Error));
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("The Excel file could not be saved. If it is open in Excel, close it and try again.")).toBeTruthy();
    expect(document.querySelector("[data-exporting]")?.getAttribute("data-exporting")).toBe("false");
  });
});
