// @vitest-environment jsdom
// The printer records' hooks and stores over a real migrated database.
import { act, cleanup, fireEvent, render, renderHook, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../data/dbClient";
import { CORRECTIONS_RESET_KEY } from "../data/migrations/resetPrinterCorrections";
import { createRepos, type Repos } from "../data/repos";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { migratedDb } from "../data/repos/testing/fixtures";
import type { Services } from "../data/services";
import { initI18n } from "../i18n";
import { uiSettingsStore } from "../prefs/store";

let repos: Repos;
let db: DbClient;
vi.mock("../data/services", () => ({ getServices: (): Partial<Services> => ({ db, repos }) }));

const { correctionsNoticeStore, readCorrectionsNotice, useCorrectionsResetNotice } = await import("./correctionsNotice");
const { getPrinterSetup, printerSetupStore, recordCorrectionsSaved, recordPrinterFace, recordTestPrinted, usePrinterSetup, usePrinterSetups } =
  await import("./printerSetup");
const { usePrinterProfiles } = await import("./usePrinterProfiles");
const { defaultPrinterProfile, profileLabel } = await import("./profiles");

beforeAll(async () => {
  await initI18n("en");
});

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  correctionsNoticeStore.setState({ notice: null, loaded: false });
  uiSettingsStore.setState({ defaultPrinter: "Default" });
});

afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  await i18next.changeLanguage("en");
});

describe("printer setup", () => {
  it("records face, test and corrections at the current time and bumps the version each time", async () => {
    const before = printerSetupStore.getState().version;
    expect(await getPrinterSetup("Office")).toEqual({ printerName: "Office", face: null, testPrintedAt: null, correctionsSavedAt: null });
    await recordPrinterFace("Office", "down");
    await recordTestPrinted("Office");
    await recordCorrectionsSaved("Office");
    const setup = await getPrinterSetup("Office");
    expect(setup.face).toBe("down");
    expect(Date.parse(setup.testPrintedAt!)).toBeGreaterThan(Date.now() - 60_000);
    expect(setup.correctionsSavedAt! >= setup.testPrintedAt!).toBe(true);
    expect(printerSetupStore.getState().version).toBe(before + 3);
  });

  it("reads again after every write, and never shows one printer's setup under another's name", async () => {
    const { result, rerender } = renderHook(({ name }: { name: string | null }) => usePrinterSetup(name), {
      initialProps: { name: "Office" as string | null },
    });
    expect(result.current).toBeNull();
    await waitFor(() => expect(result.current?.printerName).toBe("Office"));
    expect(result.current?.face).toBeNull();
    await act(() => recordPrinterFace("Office", "up"));
    await waitFor(() => expect(result.current?.face).toBe("up"));

    rerender({ name: "Back office" });
    expect(result.current).toBeNull();
    await waitFor(() => expect(result.current?.printerName).toBe("Back office"));
    rerender({ name: null });
    expect(result.current).toBeNull();
  });

  it("lists every setup while enabled, and warns without failing when the read fails", async () => {
    await recordTestPrinted("B");
    const { result, rerender } = renderHook(({ on }: { on: boolean }) => usePrinterSetups(on), { initialProps: { on: false } });
    await act(() => recordTestPrinted("A"));
    expect(result.current).toEqual([]);
    rerender({ on: true });
    await waitFor(() => expect(result.current.map((s) => s.printerName)).toEqual(["A", "B"]));

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(repos.printerSetup, "list").mockRejectedValue(new Error("disk gone"));
    act(() => printerSetupStore.getState().bump());
    await waitFor(() => expect(warn).toHaveBeenCalledWith("print: the printer setups could not be read", expect.any(Error)));
    expect(result.current.map((s) => s.printerName)).toEqual(["A", "B"]);
  });
});

describe("the corrections notice", () => {
  const storeNotice = (value: unknown) => repos.settings.set(CORRECTIONS_RESET_KEY, value);

  it.each([
    [{ at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null }, { at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null }],
    [{ at: "2026-01-01T00:00:00.000Z", printers: [] }, { at: "2026-01-01T00:00:00.000Z", printers: [], dismissedAt: null }],
    [{ at: 5, printers: ["A", 7], dismissedAt: "2026-02-01T00:00:00.000Z" }, { at: "", printers: ["A"], dismissedAt: "2026-02-01T00:00:00.000Z" }],
    [{ at: "2026-01-01T00:00:00.000Z", printers: "Office" }, null],
    [true, null],
    [null, null],
    [["Office"], null],
  ])("reads %j as %j", (value, notice) => {
    expect(readCorrectionsNotice(value)).toEqual(notice);
  });

  it("shows the printers' banner, dismisses it by hand and keeps it dismissed in the database", async () => {
    await storeNotice({ at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null });
    const { result } = renderHook(() => useCorrectionsResetNotice());
    await waitFor(() => expect(result.current.banner).not.toBeNull());
    expect(result.current.dialog).toBeNull();

    const view = render(result.current.banner!);
    expect(view.container.textContent).toContain("Printer corrections were reset");
    expect(view.container.querySelector("[data-tone=warning]")).not.toBeNull();
    await act(async () => fireEvent.click(view.getByRole("button", { name: "Dismiss" })));
    expect(result.current.banner).toBeNull();
    const stored = readCorrectionsNotice(await repos.settings.get(CORRECTIONS_RESET_KEY));
    expect(stored?.dismissedAt).toMatch(/^\d{4}-\d\d-\d\dT/);

    correctionsNoticeStore.setState({ notice: null, loaded: false });
    const again = renderHook(() => useCorrectionsResetNotice());
    await waitFor(() => expect(correctionsNoticeStore.getState().loaded).toBe(true));
    expect(again.result.current.banner).toBeNull();
  });

  it("shows the paper variant in both languages when no printer had corrections", async () => {
    await storeNotice({ at: "2026-01-01T00:00:00.000Z", printers: [], dismissedAt: null });
    const Frame = () => useCorrectionsResetNotice().banner;
    const view = render(<Frame />);
    await waitFor(() => expect(view.container.textContent).toContain("Cheques now print on A4 paper, cheque centred at the top."));
    await act(() => i18next.changeLanguage("ar"));
    expect(view.container.textContent).toContain("تُطبع الشيكات الآن على ورق A4");
    expect(view.getByRole("button", { name: "إخفاء" })).toBeTruthy();
  });

  it("dismisses itself once a test is printed at or after the reset, not before", async () => {
    await repos.printerSetup.markTestPrinted("Office", "2025-12-31T23:59:59.999Z");
    await storeNotice({ at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null });
    const list = vi.spyOn(repos.printerSetup, "list");
    const { result } = renderHook(() => useCorrectionsResetNotice());
    await waitFor(() => expect(list).toHaveBeenCalled());
    await act(async () => {
      await list.mock.results[0]!.value;
    });
    // The earlier test print does not count.
    expect(result.current.banner).not.toBeNull();

    await act(async () => {
      await repos.printerSetup.markTestPrinted("Back office", "2026-01-01T00:00:00.000Z");
      printerSetupStore.getState().bump();
    });
    await waitFor(() => expect(result.current.banner).toBeNull());
    await waitFor(async () =>
      expect(readCorrectionsNotice(await repos.settings.get(CORRECTIONS_RESET_KEY))?.dismissedAt).not.toBeNull(),
    );
  });

  it("opens the alignment dialog from the banner for the default printer and keeps it once the banner goes", async () => {
    await storeNotice({ at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null });
    uiSettingsStore.setState({ defaultPrinter: "Office" });
    const Dialog = vi.fn((props: { open: boolean; onClose(): void; printerName?: string }) => (
      <div data-dialog={props.open ? "open" : "closed"} data-printer={props.printerName} />
    ));
    const Frame = () => {
      const notice = useCorrectionsResetNotice(Dialog);
      return (
        <>
          {notice.banner}
          {notice.dialog}
        </>
      );
    };
    const view = render(<Frame />);
    const action = await view.findByRole("button", { name: "Print alignment test" });
    expect(view.container.querySelector("[data-dialog]")).toBeNull();
    fireEvent.click(action);
    expect(view.container.querySelector("[data-dialog=open]")?.getAttribute("data-printer")).toBe("Office");

    await act(async () => {
      await repos.printerSetup.markTestPrinted("Office", "2026-01-02T00:00:00.000Z");
      printerSetupStore.getState().bump();
    });
    await waitFor(() => expect(view.queryByRole("button", { name: "Print alignment test" })).toBeNull());
    expect(view.container.querySelector("[data-dialog=open]")).not.toBeNull();
    act(() => Dialog.mock.calls.at(-1)![0].onClose());
    expect(view.container.querySelector("[data-dialog=closed]")).not.toBeNull();
  });

  it("stays dismissed for the page's life when the dismissal cannot be saved, and reads a failure as no notice", async () => {
    await storeNotice({ at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null });
    await correctionsNoticeStore.getState().load();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(repos.settings, "set").mockRejectedValue(new Error("read-only"));
    await correctionsNoticeStore.getState().dismiss();
    expect(correctionsNoticeStore.getState().notice?.dismissedAt).not.toBeNull();
    expect(warn).toHaveBeenCalledWith("print: the corrections notice could not be saved as dismissed", expect.any(Error));

    vi.spyOn(repos.settings, "get").mockRejectedValue(new Error("locked"));
    await correctionsNoticeStore.getState().load();
    expect(correctionsNoticeStore.getState()).toMatchObject({ notice: null, loaded: true });
    expect(warn).toHaveBeenCalledWith("print: the corrections notice could not be read", expect.any(Error));
  });
});

describe("printer profiles", () => {
  const office = { ...defaultPrinterProfile("Office"), offsetXMm: 1.5 };

  it("lists only the default profile when none is stored, and puts it in front of stored ones", async () => {
    const { result } = renderHook(() => usePrinterProfiles());
    expect(result.current.profiles.map((p) => p.printerName)).toEqual(["Default"]);
    await repos.printerProfiles.save(office);
    await act(() => result.current.reload());
    expect(result.current.profiles.map((p) => p.printerName)).toEqual(["Default", "Office"]);
    expect(result.current.selected).toBe("Default");

    await repos.printerProfiles.save({ ...defaultPrinterProfile(), scaleX: 101 });
    await act(() => result.current.reload());
    expect(result.current.profiles.map((p) => [p.printerName, p.scaleX])).toEqual([["Default", 101], ["Office", 100]]);
  });

  it("selects the user's default printer, else the first listed, and follows the user's choice", async () => {
    await repos.printerProfiles.save(office);
    uiSettingsStore.setState({ defaultPrinter: "Office" });
    const { result } = renderHook(() => usePrinterProfiles());
    await waitFor(() => expect(result.current.profile).toEqual(office));
    act(() => result.current.setSelected("Gone"));
    expect([result.current.selected, result.current.profile.printerName]).toEqual(["Default", "Default"]);
    act(() => result.current.setSelected("Office"));
    expect(result.current.selected).toBe("Office");
  });

  it("edits nothing before the stored list is read, and never lets a read older than an edit undo it", async () => {
    await repos.printerProfiles.save(office);
    uiSettingsStore.setState({ defaultPrinter: "Office" });
    const list = repos.printerProfiles.list.bind(repos.printerProfiles);
    const reads: (() => void)[] = [];
    vi.spyOn(repos.printerProfiles, "list").mockImplementation(() => {
      const result = list();
      return new Promise((resolve) => reads.push(() => resolve(result)));
    });
    const { result } = renderHook(() => usePrinterProfiles());
    // A stand-in under the chosen name, which cannot be edited.
    expect([result.current.loaded, result.current.profile]).toEqual([false, defaultPrinterProfile("Office")]);
    expect(result.current.edit("Office", { offsetXMm: 4 })).toBeNull();
    await act(async () => reads.shift()!());
    expect([result.current.loaded, result.current.profile]).toEqual([true, office]);

    // A read starts, the screen edits and stores the profile, then the older read answers.
    let reading: Promise<void> = Promise.resolve();
    let edited: PrinterProfile | null = null;
    act(() => {
      reading = result.current.reload();
    });
    act(() => {
      edited = result.current.edit("Office", { offsetXMm: 4 });
    });
    expect(edited).toEqual({ ...office, offsetXMm: 4 });
    const saving = repos.printerProfiles.save(edited!);
    await act(async () => reads.shift()!());
    expect(result.current.profile.offsetXMm).toBe(4);
    await saving;
    // The read made after the edit is the one that counts.
    await waitFor(() => expect(reads).toHaveLength(1));
    await act(async () => {
      reads.shift()!();
      await reading;
    });
    expect(result.current.profile).toEqual({ ...office, offsetXMm: 4 });
    expect(result.current.edit("Gone", { offsetXMm: 1 })).toBeNull();
  });

  it("labels the default profile in the user's language and others by their name", async () => {
    expect(profileLabel("Default", i18next.t)).toBe("Default printer");
    expect(profileLabel("Office", i18next.t)).toBe("Office");
    await i18next.changeLanguage("ar");
    expect(profileLabel("Default", i18next.t)).toBe("الطابعة الافتراضية");
  });
});
