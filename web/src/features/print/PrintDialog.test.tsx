// @vitest-environment jsdom
// The print dialog's run over fake parts, with the print service stood in and a real database behind
// the printer records.
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../../app/data/dbClient";
import { createRepos, type Repos } from "../../app/data/repos";
import { migratedDb } from "../../app/data/repos/testing/fixtures";
import type { ChequeJob } from "../../app/model/cheque";
import { correctionsNoticeStore } from "../../app/print/correctionsNotice";
import { NativePrintError, PrintCancelledError, PrintMayHavePrintedError } from "../../app/print/nativePrint";
import type { PrinterList } from "../../app/print/printers";
import { defaultPrinterProfile } from "../../app/print/profiles";
import type { PrinterProfilesChoice } from "../../app/print/usePrinterProfiles";
import { ToastProvider } from "../../app/ui";
import { renderWithI18n } from "../../app/ui/testing/renderWithI18n";
import type { PrintDialogProps } from "./PrintDialog";
import type { PrintPart } from "./printRun";

const host = vi.hoisted(() => ({
  print: vi.fn<(jobs: unknown, profile: unknown, options: unknown) => Promise<void>>(),
  printers: null as PrinterList | null,
  /** The host's commands the dialog called, in order, with their arguments. */
  commands: [] as [string, Record<string, unknown> | undefined][],
  invoke: vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));
let db: DbClient;
let repos: Repos;
vi.mock("../../app/data/services", () => ({ getServices: () => ({ db, repos }) }));
vi.mock("../../app/print/printService", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/print/printService")>()),
  printService: { print: host.print, exportPdf: vi.fn() },
}));
vi.mock("../../app/platform/hostCall", () => ({
  hostCallDeps: {
    isDesktopShell: () => window.__TALLYQUILL_INTERNALS__ !== undefined,
    loadInvoke: async () => async (command: string, args?: Record<string, unknown>) => {
      host.commands.push([command, args]);
      return host.invoke(command, args);
    },
  },
}));
vi.mock("../../app/print/printers", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/print/printers")>()),
  listPrinters: async () => host.printers ?? { printers: [], defaultPrinter: null },
}));

// jsdom has no canvas: the alignment dialog's preview measures a text as wide as it is long.
vi.mock("../../app/render/measure", () => ({ getTextMeasurer: () => (text: string) => text.length }));
vi.mock("../../app/render/fonts", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../app/render/fonts")>()),
  printFontsSettled: () => Promise.resolve(),
}));

const { PrintDialog } = await import("./PrintDialog");

interface FakePart extends PrintPart {
  prepare: ReturnType<typeof vi.fn<() => Promise<ChequeJob[]>>>;
  confirm: ReturnType<typeof vi.fn<(good: number, printerName: string) => Promise<void>>>;
  release: ReturnType<typeof vi.fn<() => Promise<void>>>;
}

function fakePart(labels: string[], confirm?: () => Promise<void>): FakePart {
  return {
    labels,
    prepare: vi.fn(async () => labels.map((label) => ({ chequeId: label }) as unknown as ChequeJob)),
    confirm: vi.fn(async (good: number) => {
      host.commands.push(["confirm", { good }]);
      await confirm?.();
    }),
    release: vi.fn(async () => void host.commands.push(["release", undefined])),
  };
}

function deferred() {
  let resolve!: () => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<void>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const printers = (): PrinterProfilesChoice => ({
  profiles: [defaultPrinterProfile(), { ...defaultPrinterProfile("Office"), rotation: 90 }],
  profile: defaultPrinterProfile(),
  selected: "Default",
  loaded: true,
  setSelected: vi.fn(),
  reload: vi.fn(async () => undefined),
  edit: vi.fn(() => null),
});

async function openDialog(props: Partial<PrintDialogProps> & Pick<PrintDialogProps, "parts">) {
  const onClose = vi.fn();
  const onFinished = vi.fn();
  await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <PrintDialog open count={5} variant="batch" printers={printers()} exportPdf={vi.fn(async () => null)} onClose={onClose} onFinished={onFinished} {...props} />
    </ToastProvider>,
  );
  return { onClose, onFinished };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const dialog = () => screen.getByRole("dialog");
const toasts = () => document.querySelector<HTMLElement>("[data-toast-stack]")!;

beforeEach(async () => {
  db = await migratedDb();
  repos = createRepos(db);
  host.print.mockReset().mockResolvedValue(undefined);
  host.printers = null;
  host.commands = [];
  host.invoke.mockReset().mockImplementation(async (command) => (command === "print_job_state" ? { jobs: ["printed"] } : { jobs: [], cancelled: 0 }));
  correctionsNoticeStore.setState({ notice: null, loaded: false });
});

afterEach(() => {
  cleanup();
  delete window.__TALLYQUILL_INTERNALS__;
});

describe("a run in parts", () => {
  it("stops at the check after the first part; Looks right records it and prints the rest", async () => {
    const first = fakePart(["#1 Ahmed"]);
    const rest = fakePart(["#2 Mona", "#3 Omar"]);
    const { onClose, onFinished } = await openDialog({ count: 3, parts: () => [first, rest] });
    const second = deferred();

    fireEvent.click(button("Print"));
    await screen.findByText("Check the first cheque");
    expect(within(dialog()).getByText("1 / 3")).toBeTruthy();
    expect(within(dialog()).getByText("#1 Ahmed")).toBeTruthy();
    // Outside the setup the dialog cannot be dismissed.
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    fireEvent.keyDown(dialog(), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();

    host.print.mockReturnValueOnce(second.promise);
    fireEvent.click(button("Looks right — print 2 more"));
    await screen.findByText("2–3 / 3");
    expect(first.confirm).toHaveBeenCalledWith(1, "Default");
    // The bar fills as the host takes the part's pages.
    const bar = within(dialog()).getByRole("progressbar");
    expect(bar.getAttribute("aria-valuenow")).toBe("33");
    const { onSent } = host.print.mock.calls[1]![2] as { onSent(pages: number, of: number): void };
    act(() => onSent(1, 2));
    expect(bar.getAttribute("aria-valuenow")).toBe("67");
    // The note of what is recorded waits until the part is sent.
    expect(screen.queryByText("1 cheque recorded as printed so far.")).toBeNull();

    await act(async () => second.resolve());
    await screen.findByText("Did the 2 cheques print correctly?");
    expect(within(dialog()).getByText("3 / 3")).toBeTruthy();
    expect(screen.getByText("1 cheque recorded as printed so far.")).toBeTruthy();
    fireEvent.click(button("Yes, all 2 printed"));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(3));
    expect(rest.confirm).toHaveBeenCalledWith(2, "Default");
    expect(host.print).toHaveBeenCalledTimes(2);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Stop here records nothing and closes", async () => {
    const first = fakePart(["#1"]);
    const rest = fakePart(["#2"]);
    const { onClose, onFinished } = await openDialog({ count: 2, parts: () => [first, rest] });
    fireEvent.click(button("Print"));
    fireEvent.click(await screen.findByRole("button", { name: "Stop here" }));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(0));
    expect(onClose).toHaveBeenCalled();
    expect(first.confirm).not.toHaveBeenCalled();
    expect(rest.prepare).not.toHaveBeenCalled();
    expect(host.print).toHaveBeenCalledTimes(1);
  });

  it("five cheques, some did not, last good 3: records three under the profile's name", async () => {
    const part = fakePart(["#1", "#2", "#3", "#4", "#5"]);
    const { onFinished } = await openDialog({ parts: () => [part] });
    fireEvent.click(button("Print"));
    fireEvent.click(await screen.findByRole("button", { name: "Some did not" }));
    const save = button("Save") as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    const lastGood = screen.getByLabelText("Last good cheque") as HTMLSelectElement;
    // "None came out right" and every cheque but the last.
    expect(Array.from(lastGood.options, (option) => option.value)).toEqual(["", "0", "1", "2", "3", "4"]);
    fireEvent.change(lastGood, { target: { value: "3" } });
    fireEvent.click(save);
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(3));
    expect(part.confirm).toHaveBeenCalledExactlyOnceWith(3, "Default");
  });

  it("drops parts without labels, and says so when nothing is left", async () => {
    const empty = fakePart([]);
    const { onClose } = await openDialog({ parts: () => [empty] });
    fireEvent.click(button("Print"));
    await within(toasts()).findByText("There is nothing to print");
    expect(empty.prepare).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });
});

describe("failures end the run", () => {
  it("a failing confirm shows a danger toast and ends the run", async () => {
    const part = fakePart(["#1"], async () => {
      throw new Error("database is locked");
    });
    const { onClose, onFinished } = await openDialog({ count: 1, variant: "single", parts: () => [part] });
    fireEvent.click(button("Print"));
    fireEvent.click(await screen.findByRole("button", { name: "Yes, it printed" }));
    const toast = await within(toasts()).findByRole("alert");
    expect(toast.textContent).toContain("Something went wrong");
    expect(toast.textContent).toContain("The database is busy. Try again in a moment.");
    expect(onFinished).toHaveBeenCalledWith(0);
    expect(onClose).toHaveBeenCalled();
  });

  it.each([
    ["an unavailable printer", new NativePrintError("printerUnavailable", "PrinterUnavailable"), "The printer is not available. Check that it is switched on and connected, or choose another printer. Nothing of these cheques reached the paper", [0]],
    ["a printer server that stopped answering", new NativePrintError("printerSilent", "PrintFailed: the printer server did not answer"), "Nothing of these cheques reached the paper", [0]],
    ["a print that could not be recorded", new NativePrintError("notRecorded", "PrintFailed: the print job could not be recorded: x"), "Nothing was sent to the printer", [0]],
    ["a cancelled print", new PrintCancelledError(), "Printing was cancelled. Nothing was recorded as printed.", [0, "cancelled"]],
  ])("%s closes the dialog, records nothing and says so, asking nothing", async (_, error, text, finished) => {
    host.print.mockRejectedValueOnce(error);
    const part = fakePart(["#1", "#2"]);
    const { onClose, onFinished } = await openDialog({ count: 2, parts: () => [part] });
    fireEvent.click(button("Print"));
    await within(toasts()).findByText((content) => content.includes(text));
    expect(onClose).toHaveBeenCalled();
    expect(onFinished).toHaveBeenCalledWith(...finished);
    expect(part.confirm).not.toHaveBeenCalled();
    expect(part.release).toHaveBeenCalled();
    expect(screen.queryByLabelText("Last good cheque")).toBeNull();
  });

  it.each([
    ["after the first cheque was confirmed", false, true, ["Printing was cancelled. The cheque printed before it is recorded as printed; nothing after it was recorded."]],
    // The screen's own message tells of the cancel: the dialog says nothing beside it.
    ["after the first cheque, for a screen that tells of the cancel itself", true, true, []],
    // Nothing recorded: no screen speaks of it, so the dialog does, even for such a screen.
    ["before anything was confirmed, for a screen that tells of the cancel itself", true, false, ["Printing was cancelled. Nothing was recorded as printed."]],
  ])("a cancel %s is said once, by one of them", async (_, reportsRecordedCancel, firstConfirmed, said) => {
    const first = fakePart(["#1"]);
    const rest = fakePart(["#2", "#3"]);
    const { onFinished } = await openDialog({ count: 3, parts: () => [first, rest], reportsRecordedCancel });
    if (firstConfirmed) host.print.mockResolvedValueOnce(undefined);
    host.print.mockRejectedValueOnce(new PrintCancelledError());
    fireEvent.click(button("Print"));
    if (firstConfirmed) fireEvent.click(await screen.findByRole("button", { name: "Looks right — print 2 more" }));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(firstConfirmed ? 1 : 0, "cancelled"));
    expect([...toasts().querySelectorAll("[data-toast]")].map((toast) => toast.textContent)).toEqual(said);
  });
});

describe("a part that may have printed", () => {
  it("asks about the whole part when letting it print was not confirmed, saying so in the question alone", async () => {
    window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "test", platform: "linux" };
    host.printers = { printers: ["Q"], defaultPrinter: "Q" };
    host.invoke.mockImplementation(async (command) => (command === "print_job_state" ? { jobs: ["gone"] } : { jobs: [], cancelled: 0, owed: 0 }));
    const unconfirmed = new NativePrintError("printFailed", "PrintFailed: the printer server did not confirm that the part was let go to print (the part may print)");
    const first = fakePart(["#1"]);
    const part = fakePart(["#2", "#3", "#4", "#5"]);
    host.print.mockResolvedValueOnce(undefined).mockRejectedValueOnce(new PrintMayHavePrintedError(unconfirmed));
    const { onClose, onFinished } = await openDialog({ parts: () => [first, part] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Looks right — print 4 more" }));
    await screen.findByText("Did the 4 cheques print correctly?");
    expect(document.querySelector("[data-print-counter]")?.textContent).toBe("5 / 5");
    expect(screen.getByText("4 cheques sent to the printer")).toBeTruthy();
    const notice = document.querySelector("[data-release-unconfirmed]");
    expect(notice?.textContent).toBe(
      "The printer server did not confirm that these cheques were let go to print" +
        "They may have printed, or may still print. Look at the printer and its queue, then say how many came out right.",
    );
    // Beside what the queue says of them, and nothing else: a toast that printing failed would invite printing them again.
    await waitFor(() => expect(document.querySelector("[data-queue-now]")?.getAttribute("data-queue-now")).toBe("gone"));
    expect(notice?.compareDocumentPosition(document.querySelector("[data-queue-now]")!)).toBe(Node.DOCUMENT_POSITION_FOLLOWING);
    expect(toasts().querySelectorAll("[data-toast]")).toHaveLength(0);
    expect(onClose).not.toHaveBeenCalled();
    // Asked about "some did not", the notice stays: it belongs to the question, not its first view.
    fireEvent.click(button("Some did not"));
    expect(document.querySelector("[data-release-unconfirmed]")).not.toBeNull();
    fireEvent.click(button("Back"));
    fireEvent.click(button("Yes, all 4 printed"));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(5));
    expect(part.confirm).toHaveBeenCalledExactlyOnceWith(4, "Default");
  });

  it("says once that the server does not answer when it did not confirm the release either", async () => {
    window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "test", platform: "linux" };
    host.printers = { printers: ["Q"], defaultPrinter: "Q" };
    host.invoke.mockImplementation(async (command) => (command === "print_job_state" ? { jobs: ["unanswered"] } : { jobs: [], cancelled: 0, owed: 0 }));
    const unconfirmed = new NativePrintError("printFailed", "PrintFailed: the printer server did not confirm that the part was let go to print (the part may print)");
    host.print.mockResolvedValueOnce(undefined).mockRejectedValueOnce(new PrintMayHavePrintedError(unconfirmed));
    await openDialog({ parts: () => [fakePart(["#1"]), fakePart(["#2", "#3"])] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Looks right — print 2 more" }));
    await screen.findByText("Did the 2 cheques print correctly?");
    await waitFor(() => expect(host.invoke).toHaveBeenCalledWith("print_job_state", expect.anything()));
    await waitFor(() => expect(document.querySelector("[data-queue-now]")).toBeNull());
    expect(document.querySelector("[data-release-unconfirmed]")).not.toBeNull();
  });

  it("asks an ordinary question after a part whose letting go was confirmed", async () => {
    const part = fakePart(["#1", "#2"]);
    await openDialog({ count: 2, parts: () => [part] });
    fireEvent.click(button("Print"));
    await screen.findByText("Did the 2 cheques print correctly?");
    expect(document.querySelector("[data-release-unconfirmed]")).toBeNull();
  });
});

describe("the printer's queue while the user is asked", () => {
  const linux = () => {
    window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "test", platform: "linux" };
    host.printers = { printers: ["Q"], defaultPrinter: "Q" };
  };
  const asked = () => (host.print.mock.calls[0]?.[2] as { job: string }).job;

  it("says what the queue reports of the part, and asks again while the question is open", async () => {
    linux();
    host.invoke.mockImplementation(async (command) => (command === "print_job_state" ? { jobs: ["paused"] } : { jobs: [], cancelled: 0 }));
    await openDialog({ count: 3, parts: () => [fakePart(["#1", "#2", "#3"])] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    await waitFor(() => expect(document.querySelector("[data-queue-now]")?.getAttribute("data-queue-now")).toBe("paused"));
    expect(document.querySelector("[data-queue-now]")?.textContent).toContain("The printer's queue is paused");
    expect(host.commands[0]).toEqual(["print_job_state", { job: asked() }]);
    expect(typeof asked()).toBe("string");
  });

  it.each([
    ["None printed", 0, ["print_job_answer:notAll", "release"]],
    ["Yes, all 3 printed", 3, ["print_job_answer:all", "confirm", "print_job_answer:recorded"]],
  ] as const)("%s: the queue hears the answer before anything is recorded", async (answer, good, order) => {
    linux();
    host.invoke.mockImplementation(async (command, args) =>
      command === "print_job_state" ? { jobs: ["paused"] } : { jobs: ["paused"], cancelled: args?.answer === "notAll" ? 1 : 0 },
    );
    const part = fakePart(["#1", "#2", "#3"]);
    const { onFinished } = await openDialog({ count: 3, parts: () => [part] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: answer }));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(good));
    const done = host.commands.filter(([command]) => command !== "print_job_state");
    expect(done.map(([command, args]) => (args?.answer ? `${command}:${String(args.answer)}` : command))).toEqual(order);
    expect(done[0]![1]).toMatchObject({ job: asked() });
    if (good === 0) await within(toasts()).findByText("What was left of them at the printer's queue was cancelled: they will not print.");
  });

  it.each([
    // A batch asks again about its rows sent and never answered; the fill screen and a reprint do not.
    ["batch", "PrintFailed: the printer server did not answer", "Nothing was recorded: you are asked again."],
    ["single", "PrintFailed: the printer server did not answer", "Nothing was recorded. The program keeps trying to take them off while it runs: look at the printer's queue before you print them again."],
    ["reprint", "PrintFailed: the printer server did not answer", "Nothing was recorded. The program keeps trying to take them off while it runs: look at the printer's queue before you print them again."],
    ["reprint", "PrintFailed: the list of print jobs no longer holds these cheques", "Nothing was recorded: look at the printer's queue before you print them again."],
  ])("in a %s, records nothing when the queue cannot take the answer (%s), and says what is true there", async (variant, failure, ending) => {
    linux();
    host.invoke.mockImplementation(async (command) => {
      if (command === "print_job_answer") throw failure;
      return { jobs: ["unanswered"] };
    });
    const part = fakePart(["#1", "#2"]);
    const { onFinished } = await openDialog({ count: 2, variant, parts: () => [part] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Some did not" }));
    fireEvent.change(screen.getByLabelText("Last good cheque"), { target: { value: "1" } });
    fireEvent.click(button("Save"));
    const toast = await within(toasts()).findByRole("alert");
    expect(toast.textContent).toContain(ending);
    expect(toast.textContent).not.toContain(variant === "batch" ? "keeps trying" : "asked again");
    expect(onFinished).toHaveBeenCalledWith(0);
    expect(part.confirm).not.toHaveBeenCalled();
    expect(part.release).not.toHaveBeenCalled();
  });

  const owing = (answer?: Record<string, unknown>) =>
    host.invoke.mockImplementation(async (command, args) =>
      command === "print_job_state" ? { jobs: ["waiting"] } : args?.answer === "notAll" ? { jobs: ["waiting"], cancelled: 0, owed: 1, ...answer } : { jobs: [], cancelled: 0, owed: 0 },
    );
  const owedText = (count: number) =>
    `Recorded as you said` +
    `The printer server has not confirmed that what was left of the ${count} cheques that did not come out right was taken off its queue: they may still print. ` +
    "The program keeps trying while it runs. Look at the printer's queue.";

  it("records an answer taken with its cancel still owed, then says the cheques may still print and the program keeps trying", async () => {
    linux();
    owing();
    const part = fakePart(["#1", "#2", "#3", "#4"]);
    const { onFinished } = await openDialog({ count: 4, variant: "reprint", parts: () => [part] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Some did not" }));
    fireEvent.change(screen.getByLabelText("Last good cheque"), { target: { value: "2" } });
    fireEvent.click(button("Save"));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(2));
    expect(part.confirm).toHaveBeenCalledExactlyOnceWith(2, "Default");
    const said = [...toasts().querySelectorAll("[data-toast]")];
    expect(said.map((toast) => [toast.getAttribute("data-tone"), toast.textContent])).toEqual([["warning", owedText(2)]]);
  });

  it("says nothing of an owed cancel being recorded when the record failed", async () => {
    linux();
    owing();
    const part = fakePart(["#1", "#2"], async () => {
      throw new Error("database is locked");
    });
    const { onFinished } = await openDialog({ count: 2, parts: () => [part] });
    fireEvent.click(await screen.findByRole("button", { name: "Print" }));
    fireEvent.click(await screen.findByRole("button", { name: "Some did not" }));
    fireEvent.change(screen.getByLabelText("Last good cheque"), { target: { value: "1" } });
    fireEvent.click(button("Save"));
    await waitFor(() => expect(onFinished).toHaveBeenCalledWith(0));
    expect([...toasts().querySelectorAll("[data-toast]")].map((toast) => toast.getAttribute("data-tone"))).toEqual(["danger"]);
  });
});

describe("the system printer", () => {
  const linux = () => {
    window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "test", platform: "linux" };
  };

  it("with no printer installed, Print is disabled and the field says why", async () => {
    linux();
    await openDialog({ parts: () => [fakePart(["#1"])] });
    await screen.findByText(/No printer is installed on this computer/);
    expect((button("Print") as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByLabelText("System printer") as HTMLSelectElement).disabled).toBe(true);
    // A PDF needs no printer.
    fireEvent.change(screen.getByLabelText("Printer"), { target: { value: "__pdf__" } });
    expect(screen.queryByLabelText("System printer")).toBeNull();
    expect((button("Save PDF") as HTMLButtonElement).disabled).toBe(false);
  });

  it("sends to the chosen system printer but records the profile's name", async () => {
    linux();
    host.printers = { printers: ["Office laser", "Front desk"], defaultPrinter: "Front desk" };
    const part = fakePart(["#1"]);
    await openDialog({ count: 1, variant: "single", parts: () => [part] });
    const field = (await screen.findByLabelText("System printer")) as HTMLSelectElement;
    await waitFor(() => expect(field.value).toBe("Front desk"));
    fireEvent.change(field, { target: { value: "Office laser" } });
    fireEvent.click(button("Print"));
    fireEvent.click(await screen.findByRole("button", { name: "Yes, it printed" }));
    await waitFor(() => expect(part.confirm).toHaveBeenCalledWith(1, "Default"));
    expect(host.print.mock.calls[0]?.[2]).toMatchObject({ printer: "Office laser" });
  });
});

describe("the setup", () => {
  it("does not print before the stored profiles are read: the profile is still a stand-in", async () => {
    const parts = () => [fakePart(["#1"])];
    await openDialog({ parts, printers: { ...printers(), loaded: false } });
    expect((button("Print") as HTMLButtonElement).disabled).toBe(true);
    // A PDF takes nothing from the profile.
    fireEvent.change(screen.getByLabelText("Printer"), { target: { value: "__pdf__" } });
    expect((button("Save PDF") as HTMLButtonElement).disabled).toBe(false);
  });

  it("sends nothing already on paper until the user ticks that it may print again; a PDF asks no such word", async () => {
    const part = fakePart(["#1", "#2"]);
    const again = "Print them again.";
    await openDialog({ count: 2, parts: () => [part], warnings: ["2 / 2 — Already printed"], printAgain: again });
    const anyway = button("Print anyway") as HTMLButtonElement;
    expect(anyway.disabled).toBe(true);
    fireEvent.click(anyway);
    fireEvent.keyDown(anyway, { key: "Enter" });
    expect(part.prepare).not.toHaveBeenCalled();
    fireEvent.change(screen.getByLabelText("Printer"), { target: { value: "__pdf__" } });
    expect((button("Save PDF") as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByLabelText(again)).toBeNull();
    fireEvent.change(screen.getByLabelText("Printer"), { target: { value: "Default" } });

    fireEvent.click(screen.getByLabelText(again));
    expect(anyway.disabled).toBe(false);
    fireEvent.click(anyway);
    await waitFor(() => expect(part.prepare).toHaveBeenCalledTimes(1));
  });

  it("saves a PDF through the screen's export and closes; a failed export keeps it open with the error", async () => {
    const exportPdf = vi.fn().mockRejectedValueOnce(new Error("disk full")).mockResolvedValueOnce("/home/a/cheques.pdf");
    const { onClose } = await openDialog({ exportPdf, parts: () => [fakePart(["#1"])] });
    fireEvent.change(screen.getByLabelText("Printer"), { target: { value: "__pdf__" } });
    expect(document.querySelector("[data-paper-option]")).toBeNull();
    expect(document.querySelector("[data-loading-guide]")).toBeNull();
    fireEvent.click(button("Save PDF"));
    await within(toasts()).findByText("disk full");
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(button("Save PDF"));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(host.print).not.toHaveBeenCalled();
  });

  it("tells the turned profile's loading, and reminds of the alignment test after a reset", async () => {
    await repos.settings.set("print.correctionsReset", { at: "2026-01-01T00:00:00.000Z", printers: ["Office"], dismissedAt: null });
    await repos.printerSetup.setFace("Office", "down", "2026-01-02T00:00:00.000Z");
    const office = { ...printers(), profile: { ...defaultPrinterProfile("Office"), rotation: 90 as const }, selected: "Office" };
    await openDialog({ count: 2, printers: office, parts: () => [fakePart(["#1", "#2"])] });
    await waitFor(() => expect(document.querySelector("[data-loading-guide]")?.getAttribute("data-loading-guide")).toBe("down"));
    const panel = document.querySelector("[data-loading-guide]")!;
    expect(panel.getAttribute("data-rotation")).toBe("90");
    expect(panel.querySelector("[data-loading-line]")?.textContent).toBe(
      "Put the 2 cheques in the tray narrow side first, the side you write on facing down.",
    );
    expect(panel.querySelector("[data-turned-note]")).toBeTruthy();
    await within(panel as HTMLElement).findByText(/corrections of this printer were reset/);
    expect(screen.getByText(/Turned 90°/).textContent).toContain("offset");
  });

  it("shows the feeding guide, and opens the alignment test from the reminder with the print dialog hidden until it closes", async () => {
    await repos.settings.set("print.correctionsReset", { at: "2026-01-01T00:00:00.000Z", printers: ["Default"], dismissedAt: null });
    await repos.printerSetup.setFace("Default", "down", "2026-01-02T00:00:00.000Z");
    await openDialog({ count: 1, templateId: "tpl-1", parts: () => [fakePart(["#1"])] });
    await waitFor(() => expect(document.querySelector("[data-loading-guide=down]")).not.toBeNull());
    const panel = document.querySelector<HTMLElement>("[data-loading-guide=down]")!;
    fireEvent.click(within(panel).getByRole("button", { name: "How to put the cheque in the tray" }));
    expect(Array.from(panel.querySelectorAll("[data-guide-variant]")).map((guide) => guide.getAttribute("data-guide-variant"))).toEqual([
      "insert",
      "faceDown",
    ]);

    fireEvent.click(await within(panel).findByRole("button", { name: "Print alignment test" }));
    // Only the alignment dialog is left to assistive technology: the print dialog is hidden. The
    // alignment dialog's chunk is loaded on this first open, which takes seconds on a busy machine.
    await waitFor(() => expect(screen.getAllByRole("dialog").map((dialog) => dialog.textContent?.includes("Alignment test"))).toEqual([true]), {
      timeout: 15_000,
    });
    fireEvent.click(within(screen.getByRole("dialog")).getAllByRole("button", { name: "Close" }).at(-1)!);
    await waitFor(() => expect(screen.getAllByRole("dialog").map((dialog) => dialog.querySelector("[data-print-dialog=setup]") !== null)).toEqual([true]));
  });
});
