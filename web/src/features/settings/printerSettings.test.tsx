// @vitest-environment jsdom
// The printer settings over a real migrated database: what a typed correction stores, and what the
// user is told when a profile cannot be saved.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider } from "react-i18next";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../../app/data/dbClient";
import { createRepos, type Repos } from "../../app/data/repos";
import { migratedDb } from "../../app/data/repos/testing/fixtures";
import type { Services } from "../../app/data/services";
import { initI18n } from "../../app/i18n";
import { uiSettingsStore } from "../../app/prefs";
import { defaultPrinterProfile } from "../../app/print";
import { ToastProvider } from "../../app/ui";

let repos: Repos;
let db: DbClient;
vi.mock("../../app/data/services", () => ({ getServices: (): Partial<Services> => ({ db, repos }) }));

const { PrinterSettings } = await import("./PrinterSettings");

beforeAll(async () => {
  await initI18n("en");
});

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  uiSettingsStore.setState({ defaultPrinter: "Default" });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount() {
  return render(
    <I18nextProvider i18n={i18next}>
      <ToastProvider closeLabel="Close">
        <PrinterSettings />
      </ToastProvider>
    </I18nextProvider>,
  );
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
/** The stored profiles have been read once the printer's face can be answered (a busy machine's
 * first read of a new database can take seconds). */
const profilesRead = () => waitFor(() => expect(screen.getByRole("radio", { name: "Face up" }).matches(":disabled")).toBe(false), { timeout: 10_000 });
const storedOffset = async () => (await repos.printerProfiles.get("Default"))?.offsetXMm;
const correctionsTime = async () => (await repos.printerSetup.get("Default"))?.correctionsSavedAt ?? null;
const toastTexts = () => [...document.querySelectorAll("[data-toast-stack] [role]")].map((toast) => toast.textContent ?? "");

/** Types a text into a field one character at a time, as a keyboard does. */
function typeInto(input: HTMLInputElement, text: string) {
  fireEvent.focus(input);
  for (let end = 1; end <= text.length; end += 1) fireEvent.change(input, { target: { value: text.slice(0, end) } });
}

describe("typed corrections", () => {
  it("stores an offset typed past its range as the range's end while the field still shows what was typed", async () => {
    const seen: number[] = [];
    const save = repos.printerProfiles.save.bind(repos.printerProfiles);
    repos.printerProfiles.save = async (profile) => {
      seen.push(profile.offsetXMm);
      await save(profile);
    };
    mount();
    await profilesRead();
    const input = field("Offset across");
    typeInto(input, "60");
    await waitFor(async () => expect(await storedOffset()).toBe(50));
    expect(seen).toEqual([6, 50]);
    expect(input.value).toBe("60");
    await waitFor(async () => expect(await correctionsTime()).not.toBeNull());
    // The preview draws what is typed, three times over.
    const path = document.querySelector("[data-outline=corrected]")!.getAttribute("data-path")!;
    expect(path.startsWith("M197.5 0 ")).toBe(true);

    fireEvent.blur(input);
    expect(input.value).toBe("50.0");
    await waitFor(async () => expect(await storedOffset()).toBe(50));
    expect(seen.every((value) => Math.abs(value) <= 50)).toBe(true);
  });

  it("records a correction for offsets and scales, not for the turn or the corner", async () => {
    mount();
    await profilesRead();
    fireEvent.click(screen.getByRole("button", { name: "Advanced" }));
    fireEvent.click(screen.getByRole("radio", { name: "90°" }));
    fireEvent.change(screen.getByLabelText("Corner against the paper guide"), { target: { value: "top_right" } });
    await waitFor(async () => expect(await repos.printerProfiles.get("Default")).toMatchObject({ rotation: 90, registration: "top_right" }));
    expect(await correctionsTime()).toBeNull();
    typeInto(field("Height scale"), "99");
    await waitFor(async () => expect(await correctionsTime()).not.toBeNull());
  });

  it("counts an emptied scale as 100 and reads Arabic-Indic digits", async () => {
    mount();
    typeInto(field("Width scale"), "");
    fireEvent.change(field("Width scale"), { target: { value: "١٠١٫٥" } });
    await waitFor(async () => expect((await repos.printerProfiles.get("Default"))?.scaleX).toBe(101.5));
    fireEvent.change(field("Width scale"), { target: { value: "" } });
    await waitFor(async () => expect((await repos.printerProfiles.get("Default"))?.scaleX).toBe(100));
  });
});

describe("a value typed before the stored profiles arrive", () => {
  it.each([
    ["the stored Default, the default printer", "Default", "Office"],
    ["another profile, the default printer", "Office", "Default"],
  ])("goes to the profile then shown, %s, over its stored values; no other profile is written", async (_, shown, other) => {
    const stored = {
      Default: { ...defaultPrinterProfile("Default"), offsetXMm: 2, offsetYMm: -1, scaleX: 101.5, scaleY: 99 },
      Office: { ...defaultPrinterProfile("Office"), offsetXMm: -3, offsetYMm: 0.5, scaleX: 98, scaleY: 102, rotation: 90 as const },
    };
    await repos.printerProfiles.save(stored.Default);
    await repos.printerProfiles.save(stored.Office);
    uiSettingsStore.setState({ defaultPrinter: shown });
    let release = () => undefined as void;
    const list = repos.printerProfiles.list.bind(repos.printerProfiles);
    repos.printerProfiles.list = () => new Promise((resolve) => (release = () => resolve(list())));
    const saved: string[] = [];
    const save = repos.printerProfiles.save.bind(repos.printerProfiles);
    repos.printerProfiles.save = async (profile) => {
      saved.push(profile.printerName);
      await save(profile);
    };

    mount();
    fireEvent.change(field("Offset across"), { target: { value: "1.5" } });
    await act(async () => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(saved).toEqual([]);
    await act(async () => release());

    const target = shown as "Default" | "Office";
    await waitFor(async () => expect(await repos.printerProfiles.get(target)).toEqual({ ...stored[target], offsetXMm: 1.5 }));
    expect(await repos.printerProfiles.get(other)).toEqual(stored[other as "Default" | "Office"]);
    expect(saved).toEqual([target]);
    await waitFor(async () => expect((await repos.printerSetup.get(target))?.correctionsSavedAt).not.toBeNull());
    // The screen shows the stored profile that received it.
    expect(document.querySelector("[aria-haspopup=listbox]")!.textContent).toContain(target);
    expect([field("Offset across").value, field("Offset down").value, field("Width scale").value]).toEqual([
      "1.5",
      stored[target].offsetYMm.toFixed(1),
      stored[target].scaleX.toFixed(1),
    ]);
  });
});

describe("failed saves", () => {
  it("tells the user, records no correction time and leaves no rejection unhandled", async () => {
    repos.printerProfiles.save = () => Promise.reject(new Error("disk is full"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    mount();
    fireEvent.change(field("Offset down"), { target: { value: "1.5" } });
    await waitFor(() => expect(toastTexts().join()).toContain("The printer profile could not be saved"));
    expect(toastTexts().join()).toContain("disk is full");
    expect(warn).toHaveBeenCalledWith("settings: the printer profile could not be saved", expect.any(Error));
    expect(await correctionsTime()).toBeNull();
  });

  it("keeps a new name whose profile could not be saved, without the success toast", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    repos.printerProfiles.save = () => Promise.reject(new Error("locked"));
    mount();
    await profilesRead();
    const name = screen.getByPlaceholderText("Printer name") as HTMLInputElement;
    fireEvent.change(name, { target: { value: "  Office  " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add profile" })));
    await waitFor(() => expect(toastTexts().join()).toContain("The printer profile could not be saved"));
    expect(toastTexts().join()).not.toContain("Printer profile saved");
    expect(name.value).toBe("  Office  ");
  });
});

describe("profiles", () => {
  it("adds a new name once, then chooses it; the same name again does nothing", async () => {
    mount();
    await profilesRead();
    const name = screen.getByPlaceholderText("Printer name") as HTMLInputElement;
    fireEvent.change(name, { target: { value: " Office " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add profile" })));
    await waitFor(() => expect(toastTexts()).toEqual([expect.stringContaining("Printer profile saved")]));
    expect(await repos.printerProfiles.get("Office")).toEqual(defaultPrinterProfile("Office"));
    expect(name.value).toBe("");
    await waitFor(() => expect(screen.getByRole("button", { name: "Delete profile" })).toBeTruthy());

    fireEvent.change(name, { target: { value: "Office" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add profile" })));
    expect(toastTexts()).toHaveLength(1);
    expect(name.value).toBe("Office");
  });

  it("offers no delete for Default, and deleting the default printer's profile makes Default the default again", async () => {
    await repos.printerProfiles.save(defaultPrinterProfile("Office"));
    uiSettingsStore.setState({ defaultPrinter: "Office" });
    mount();
    await waitFor(() => expect(screen.getByRole("button", { name: "Delete profile" })).toBeTruthy());
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Delete profile" })));
    await waitFor(() => expect(uiSettingsStore.getState().defaultPrinter).toBe("Default"));
    expect(await repos.printerProfiles.list()).toEqual([]);
    expect(screen.queryByRole("button", { name: "Delete profile" })).toBeNull();
  });
});
