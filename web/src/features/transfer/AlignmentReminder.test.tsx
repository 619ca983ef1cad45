// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRepos, type Repos } from "@/app/data/repos";
import { migratedDb } from "@/app/data/repos/testing/fixtures";
import { uiSettingsStore } from "@/app/prefs";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { alignmentReminderStore } from "./alignmentReminder";

let repos: Repos;
vi.mock("@/app/data/services", () => ({ getServices: () => ({ repos }) }));
const { AlignmentReminder } = await import("./AlignmentReminder");

beforeEach(async () => {
  repos = createRepos(await migratedDb());
  alignmentReminderStore.getState().dismiss();
});
afterEach(cleanup);

const banner = () => document.querySelector("[data-alignment-reminder]");

describe("the alignment reminder", () => {
  it("shows after an import until dismissed, for the default printer while it has no test printed", async () => {
    await renderWithI18n(<AlignmentReminder />);
    expect(banner()).toBeNull();
    act(() => alignmentReminderStore.getState().remind());
    await waitFor(() => expect(banner()).not.toBeNull());
    expect(banner()?.textContent).toContain("Print the alignment test once on this printer before printing cheques.");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(banner()).toBeNull();
    expect(alignmentReminderStore.getState().pending).toBe(false);
  });

  it("stays away when the default printer already printed the test", async () => {
    act(() => uiSettingsStore.getState().update({ defaultPrinter: "Office" }));
    await repos.printerSetup.markTestPrinted("Office", "2026-03-01T00:00:00.000Z");
    await renderWithI18n(<AlignmentReminder />);
    const read = vi.spyOn(repos.printerSetup, "get");
    act(() => alignmentReminderStore.getState().remind());
    await waitFor(() => expect(read).toHaveBeenCalledWith("Office"));
    await act(async () => undefined);
    expect(banner()).toBeNull();
  });
});
