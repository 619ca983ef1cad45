// @vitest-environment jsdom
// The batch's question about rows sent and never answered, answered in the program with the
// printer's queue stood in: what the user is told when the queue cannot take the answer, or takes
// it with its cancel still owed.
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "@/app/data/dbClient";
import { createRepos, type Repos } from "@/app/data/repos";
import { migratedDb, sampleTemplate } from "@/app/data/repos/testing/fixtures";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { batchParts, printableRows } from "./batchPrint";
import { batchStore } from "./batchStore";
import { threeRowBatch } from "./testing/threeRowBatch";

const host = vi.hoisted(() => ({ invoke: vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>() }));
let db: DbClient;
let repos: Repos;
vi.mock("@/app/data/services", () => ({ getServices: () => ({ db, repos }) }));
vi.mock("@/app/platform/hostCall", () => ({
  hostCallDeps: { isDesktopShell: () => true, loadInvoke: async () => host.invoke },
}));
// The print fonts never load here: the question is asked before any row is fitted.
vi.mock("@/app/render/fonts", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/app/render/fonts")>()),
  printFontsSettled: () => new Promise<void>(() => undefined),
}));

const { BatchReviewStep } = await import("./BatchReviewStep");

const template = sampleTemplate();

/** Three rows sent to the printer in one part and never answered for, as after the program ended. */
async function sentBatch() {
  const context = await threeRowBatch(template, repos);
  const [part] = batchParts(context, printableRows(batchStore.getState(), { selectionOnly: false, blocked: new Set() }), false);
  await part!.prepare("Default");
  await renderWithI18n(
    <MemoryRouter>
      <ToastProvider closeLabel="Close">
        <BatchReviewStep template={template} />
      </ToastProvider>
    </MemoryRouter>,
  );
}

const toasts = () => [...document.querySelectorAll("[data-toast]")].map((toast) => [toast.getAttribute("data-tone"), toast.textContent]);
const statuses = () => batchStore.getState().rows.map((row) => row.status);

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  host.invoke.mockReset();
});

afterEach(() => cleanup());

describe("the question about rows sent and never answered", () => {
  it("records nothing when the printer server does not answer, and says the question is asked again", async () => {
    host.invoke.mockImplementation(async (command) => {
      if (command === "print_job_answer") throw "PrintFailed: the printer server did not answer";
      return { jobs: ["waiting"] };
    });
    await sentBatch();
    fireEvent.click(await screen.findByRole("button", { name: "None came out right" }));
    await waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()[0]![0]).toBe("danger");
    expect(toasts()[0]![1]).toContain("Nothing was recorded: you are asked again.");
    expect(statuses()).toEqual(["sent", "sent", "sent"]);
    expect(document.querySelector("[data-sent-question]")).not.toBeNull();
  });

  it("records an answer taken with its cancel still owed, and says so in the one message of the answer saved", async () => {
    host.invoke.mockImplementation(async (command) => (command === "print_job_answer" ? { jobs: ["waiting"], cancelled: 0, owed: 1 } : { jobs: ["waiting"] }));
    await sentBatch();
    fireEvent.click(await screen.findByRole("button", { name: "None came out right" }));
    await waitFor(() => expect(statuses()).toEqual(["pending", "pending", "pending"]));
    await waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([
      [
        "warning",
        "Recorded as you said" +
          "The printer server has not confirmed that what was left of the 3 cheques that did not come out right was taken off its queue: they may still print. " +
          "The program keeps trying while it runs. Look at the printer's queue.",
      ],
    ]);
  });
});
