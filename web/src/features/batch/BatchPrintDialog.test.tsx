// @vitest-environment jsdom
// The batch's print dialog over a real database, the print service stood in: what the user is told
// when a run ends, in one message however it ended.
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "@/app/data/dbClient";
import { createRepos, type Repos } from "@/app/data/repos";
import { migratedDb, sampleTemplate } from "@/app/data/repos/testing/fixtures";
import { PrintCancelledError } from "@/app/print/nativePrint";
import { defaultPrinterProfile } from "@/app/print/profiles";
import type { PrinterProfilesChoice } from "@/app/print/usePrinterProfiles";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { batchStore } from "./batchStore";
import { threeRowBatch } from "./testing/threeRowBatch";

const print = vi.hoisted(() => vi.fn<(jobs: unknown, profile: unknown, options: unknown) => Promise<void>>());
let db: DbClient;
let repos: Repos;
vi.mock("@/app/data/services", () => ({ getServices: () => ({ db, repos }) }));
vi.mock("@/app/print/printService", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/app/print/printService")>()),
  printService: { print, exportPdf: vi.fn() },
}));
// jsdom has no canvas: a text measures as wide as it is long.
vi.mock("@/app/render/measure", () => ({ getTextMeasurer: () => (text: string) => text.length }));

const { BatchPrintDialog } = await import("./BatchPrintDialog");

const template = sampleTemplate();
const printers: PrinterProfilesChoice = {
  profiles: [defaultPrinterProfile()],
  profile: defaultPrinterProfile(),
  selected: "Default",
  loaded: true,
  setSelected: vi.fn(),
  reload: vi.fn(async () => undefined),
  edit: vi.fn(() => null),
};

function Where() {
  return <output data-where="">{useLocation().pathname}</output>;
}

/** Three rows, printed the first alone and then the rest, in a dialog opened for all of them. */
async function openBatch() {
  const context = await threeRowBatch(template, repos);
  batchStore.getState().set({ pauseAfterFirst: true });
  const onRecorded = vi.fn();
  const dialog = (
    <BatchPrintDialog
      mode="all"
      onClose={vi.fn()}
      template={template}
      lang="en"
      context={context}
      printers={printers}
      entries={[]}
      blocked={new Set()}
      onRecorded={onRecorded}
    />
  );
  const router = createMemoryRouter([{ path: "*", element: <>{dialog}<Where /></> }], { initialEntries: ["/batch"] });
  await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <RouterProvider router={router} />
    </ToastProvider>,
  );
  return { onRecorded };
}

const said = () => [...document.querySelectorAll("[data-toast]")].map((toast) => toast.textContent);

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  print.mockReset().mockResolvedValue(undefined);
});

afterEach(() => cleanup());

describe("the end of a batch's run", () => {
  it("after a cancel with a cheque recorded, says in one message what printed and what the cancel left unrecorded", async () => {
    const { onRecorded } = await openBatch();
    print.mockResolvedValueOnce(undefined).mockRejectedValueOnce(new PrintCancelledError());
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Looks right — print 2 more" }));
    await waitFor(() => expect(said()).toHaveLength(1));
    expect(said()).toEqual([
      "1 cheque printed" + "Printing was cancelled. The cheque printed before it is recorded as printed; nothing after it was recorded." + "View in History",
    ]);
    expect(onRecorded).toHaveBeenCalledTimes(1);
    expect(batchStore.getState().rows.map((row) => row.status)).toEqual(["printed", "pending", "pending"]);
    fireEvent.click(screen.getByRole("button", { name: "View in History" }));
    await waitFor(() => expect(document.querySelector("[data-where]")?.textContent).toBe("/history"));
  });

  it.each([
    // Nothing recorded: the dialog's own word is the one message.
    ["a cancel before anything was recorded", "cancel", ["Printing was cancelled. Nothing was recorded as printed."]],
    ["a run answered in full", "print", ["3 cheques printed" + "View in History"]],
  ])("after %s, one message", async (_, ending, messages) => {
    await openBatch();
    if (ending === "cancel") print.mockRejectedValueOnce(new PrintCancelledError());
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    if (ending === "print") {
      fireEvent.click(await screen.findByRole("button", { name: "Looks right — print 2 more" }));
      fireEvent.click(await screen.findByRole("button", { name: "Yes, all 2 printed" }));
    }
    await waitFor(() => expect(said()).toEqual(messages));
  });
});
