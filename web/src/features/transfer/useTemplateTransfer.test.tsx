// @vitest-environment jsdom
// The transfer actions over a real database, with the file dialogs stood in.
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTemplatesRepo, type TemplatesRepo } from "@/app/data/repos/templates";
import { migratedDb } from "@/app/data/repos/testing/fixtures";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { alignmentReminderStore } from "./alignmentReminder";
import type { PickedFile } from "./import/readImportFiles";
import { readTemplatesFile } from "./readFile";
import { utf8, writtenFile } from "./testing/files";
import type { TemplateTransferDeps } from "./useTemplateTransfer";

// The cheque image dialog stands in as one button that reports a stored picture.
vi.mock("@/app/scan/picture", () => ({
  ChequeImageDialog: ({ template, onSaved }: { template: unknown; onSaved: (id: string) => void }) =>
    template ? <button onClick={() => onSaved("scan-9")}>picture stored</button> : null,
}));
const { useTemplateTransfer } = await import("./useTemplateTransfer");

const NOW = new Date(2026, 2, 2, 10, 0, 0);

let repo: TemplatesRepo;
let deps: TemplateTransferDeps;
let picked: PickedFile[];
const reload = vi.fn();

function Screen({ templates }: { templates: Template[] }) {
  const transfer = useTemplateTransfer({ templates, reload, deps });
  return (
    <>
      <button onClick={transfer.exportAll}>export all</button>
      {templates.map((template) => (
        <span key={template.id}>
          <button onClick={() => transfer.exportOne(template)}>export {template.name}</button>
          <button onClick={() => transfer.addChequeImage(template)}>picture for {template.name}</button>
        </span>
      ))}
      <button onClick={() => void transfer.importFiles()}>import</button>
      {transfer.dialogs}
    </>
  );
}

async function mount(templates: Template[]) {
  await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <Screen templates={templates} />
    </ToastProvider>,
  );
}

const importDialog = () => screen.getByRole("dialog", { name: "Import templates" });
const importButton = () => within(importDialog()).getAllByRole("button").at(-1)!;
const conflicts = () => [...document.querySelectorAll("[data-conflict]")].map((box) => box.getAttribute("data-conflict"));

async function pickAndOpen(files: PickedFile[]) {
  picked = files;
  fireEvent.click(screen.getByText("import"));
  await waitFor(() => expect(document.querySelector("[data-import-file]")).not.toBeNull());
}

beforeEach(async () => {
  repo = createTemplatesRepo(await migratedDb());
  picked = [];
  deps = {
    repo: () => repo,
    desktop: () => true,
    pickFiles: vi.fn(async () => picked),
    saveToChosenFile: vi.fn(async () => "/home/me/Tallyquill templates.tallyquill"),
    revealInFolder: vi.fn(async () => undefined),
    now: () => NOW,
  };
  alignmentReminderStore.getState().dismiss();
  reload.mockReset();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("exporting", () => {
  it("saves a file that reads back under the dated name; a cancelled save dialog leaves the dialog open", async () => {
    const stored = [sampleTemplate({ id: "a", name: "Rent" }), sampleTemplate({ id: "b", name: "Cash", updatedAt: "2026-02-01T00:00:00.000Z" })];
    for (const template of stored) await repo.save(template);
    await mount(stored);
    vi.mocked(deps.saveToChosenFile).mockResolvedValueOnce(null);
    fireEvent.click(screen.getByText("export all"));
    expect(screen.getByText("The layouts of 2 templates")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save file…" }));
    await waitFor(() => expect(deps.saveToChosenFile).toHaveBeenCalledOnce());
    expect(screen.getByRole("dialog", { name: "Export all templates" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Save file…" }));
    await screen.findByText("2 templates exported");
    expect(screen.queryByRole("dialog", { name: "Export all templates" })).toBeNull();
    const [bytes, name, filters] = vi.mocked(deps.saveToChosenFile).mock.calls[1]!;
    expect(name).toBe("Tallyquill templates 2026-03-02.tallyquill");
    expect(filters).toEqual([{ name: "Tallyquill templates", extensions: ["tallyquill"] }]);
    expect((await readTemplatesFile(bytes)).templates.map((t) => t.template.name)).toEqual(["Cash", "Rent"]);
    expect(screen.getByText("Saved as Tallyquill templates.tallyquill")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Show file" }));
    expect(deps.revealInFolder).toHaveBeenCalledWith("/home/me/Tallyquill templates.tallyquill");
    // The next import closes the remembered success toast before its dialog opens.
    await pickAndOpen([{ name: "x.tallyquill", tooBig: true }]);
    await waitFor(() => expect(screen.queryByText("2 templates exported")).toBeNull());
  });
});

describe("one template", () => {
  it("refuses the export of a template that is gone, with the dialog left open", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await mount([sampleTemplate({ id: "gone", name: "Gone" })]);
    fireEvent.click(screen.getByText("export Gone"));
    expect(screen.getByText("The layout of “\u2068Gone\u2069”")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save file…" }));
    const toast = (await screen.findByText("The template could not be exported")).closest("[data-tone]");
    expect(toast?.textContent).toContain("There is no template to export.");
    expect(screen.getByRole("dialog", { name: "Export this template" })).toBeTruthy();
    expect(deps.saveToChosenFile).not.toHaveBeenCalled();
  });

  it("puts a new cheque image on the stored template, or on the listed one when it is gone", async () => {
    await repo.save(sampleTemplate({ id: "kept", name: "Kept", bankName: "Stored bank" }));
    await mount([sampleTemplate({ id: "kept", name: "Kept" }), sampleTemplate({ id: "gone", name: "Gone" })]);
    for (const name of ["Kept", "Gone"]) {
      fireEvent.click(screen.getByText(`picture for ${name}`));
      fireEvent.click(screen.getByText("picture stored"));
      await waitFor(() => expect(screen.queryByText("picture stored")).toBeNull());
    }
    expect(screen.getAllByText("Cheque image added")).toHaveLength(2);
    const stored = await repo.list();
    expect(stored.map((t) => [t.id, t.bankName, t.backgroundAssetId, t.updatedAt]).sort()).toEqual([
      ["gone", "National Bank", "scan-9", NOW.toISOString()],
      ["kept", "Stored bank", "scan-9", NOW.toISOString()],
    ]);
    expect(reload).toHaveBeenCalledTimes(2);
  });
});

describe("importing", () => {
  const cashFile = async () => utf8(await writtenFile([sampleTemplate({ name: "Cash" }), sampleTemplate({ id: "x", name: "cash " }), sampleTemplate({ id: "y", name: "New" })]));

  it("Apply to all takes the first clash's choice, then follows a changed one; the plan is saved as shown", async () => {
    await repo.save(sampleTemplate({ id: "old", name: "Cash" }));
    await mount([]);
    await pickAndOpen([{ name: "three.tallyquill", bytes: await cashFile() }]);
    expect(conflicts()).toEqual(["keepBoth", "keepBoth"]);
    const groups = () => within(importDialog()).getAllByRole("radiogroup");
    fireEvent.click(within(groups()[0]!).getByRole("radio", { name: "Replace" }));
    expect(conflicts()).toEqual(["replace", "keepBoth"]);
    fireEvent.click(screen.getByRole("checkbox", { name: "Apply to all" }));
    expect(conflicts()).toEqual(["replace", "replace"]);
    // The second Replace of the same template is refused: it is added under a new name, still a clash.
    expect(screen.getByText("Saved as “\u2068cash (2)\u2069”.")).toBeTruthy();
    fireEvent.click(within(groups()[1]!).getByRole("radio", { name: "Skip" }));
    expect(conflicts()).toEqual(["skip", "skip"]);
    expect(importButton().textContent).toBe("Import 1 template");

    fireEvent.click(importButton());
    await screen.findByText("1 template imported");
    expect(screen.getByText("Skipped: 2")).toBeTruthy();
    expect((await repo.list()).map((t) => t.name).sort()).toEqual(["Cash", "New"]);
    expect(alignmentReminderStore.getState().pending).toBe(true);
    expect(reload).toHaveBeenCalled();
  });

  it("unticking everything disables Import; new candidates start ticked again with the defaults", async () => {
    await repo.save(sampleTemplate({ id: "old", name: "Cash" }));
    await mount([]);
    await pickAndOpen([{ name: "three.tallyquill", bytes: await cashFile() }]);
    for (const box of within(importDialog()).getAllByRole("checkbox")) fireEvent.click(box);
    expect(importButton().textContent).toBe("No template ticked");
    expect((importButton() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Import templates" })).toBeNull());

    await pickAndOpen([{ name: "again.tallyquill", bytes: await cashFile() }]);
    await waitFor(() => expect(importButton().textContent).toBe("Import 3 templates"));
    expect(conflicts()).toEqual(["keepBoth", "keepBoth"]);
    expect(await repo.list()).toHaveLength(1);
  });

  it("all on Skip counts nothing to import, so Import stays disabled", async () => {
    await repo.save(sampleTemplate({ id: "old", name: "New" }));
    await mount([]);
    await pickAndOpen([{ name: "one.tallyquill", bytes: utf8(await writtenFile([sampleTemplate({ name: "New" })])) }]);
    fireEvent.click(within(importDialog()).getByRole("radio", { name: "Skip" }));
    expect(screen.getByText("Not imported.")).toBeTruthy();
    expect(importButton().textContent).toBe("No template ticked");
    expect((importButton() as HTMLButtonElement).disabled).toBe(true);
  });

  it("a failing picker shows a danger toast that stays; nothing picked opens nothing", async () => {
    await mount([]);
    fireEvent.click(screen.getByText("import"));
    await waitFor(() => expect(deps.pickFiles).toHaveBeenCalledOnce());
    expect(screen.queryByRole("dialog")).toBeNull();
    vi.mocked(deps.pickFiles).mockRejectedValueOnce(new Error("dialog gone"));
    fireEvent.click(screen.getByText("import"));
    const toast = (await screen.findByText("This file could not be read.")).closest("[data-tone]");
    expect(toast?.getAttribute("data-tone")).toBe("danger");
    expect(toast?.textContent).toContain("dialog gone");
  });
});
