// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { pendingEditFlushers } from "@/app/data/pendingEdits";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Template } from "@/app/model/template";
import { TemplateError } from "@/app/model/validate";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { editorStore, isTemplateDirty } from "./editorStore";
import { TemplateEditorScreen } from "./TemplateEditorScreen";

// The stored templates, and what the repository does on save.
const stored = new Map<string, Template>();
const repo = vi.hoisted(() => ({
  get: vi.fn(),
  save: vi.fn(),
}));
vi.mock("@/app/data/services", () => ({ getServices: () => ({ repos: { templates: repo } }) }));
vi.mock("@/app/data/frontendLog", () => ({ frontendLog: vi.fn(async () => {}) }));
// The canvas needs the print fonts and a 2D canvas, which jsdom has not; the screen shows its spinner.
vi.mock("@/app/render", async (original) => ({ ...(await original<object>()), useChequeRender: () => null }));

const template = sampleTemplate({ id: "tpl-A", name: "Salaries" });

async function openEditor(id = template.id) {
  const router = createMemoryRouter(
    [
      { path: "/", element: <p>templates list</p> },
      { path: "/templates/:templateId", element: <TemplateEditorScreen /> },
    ],
    { initialEntries: ["/", `/templates/${id}`], future: { v7_relativeSplatPath: true } },
  );
  const view = await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <RouterProvider router={router} future={{ v7_startTransition: true }} />
    </ToastProvider>,
  );
  return { router, view };
}

// The editor holds hundreds of controls, and a role query weighs every one of them (seconds each in
// jsdom); buttons are found by their label or text instead.
const buttonsNamed = (name: string, within: ParentNode = document) =>
  Array.from(within.querySelectorAll("button")).filter((b) => (b.getAttribute("aria-label") ?? b.textContent ?? "").trim() === name);
function button(name: string, within?: ParentNode): HTMLButtonElement {
  const found = buttonsNamed(name, within);
  if (found.length !== 1) throw new Error(`${found.length} buttons named "${name}"`);
  return found[0]!;
}
const findButton = (name: string) => waitFor(() => button(name));

const ready = () => findButton("Save as…");
const saveButton = () => button("Save", document.querySelector("main") ?? document);
const ctrl = (key: string) => act(() => void fireEvent.keyDown(window, { key, ctrlKey: true }));

beforeEach(() => {
  stored.clear();
  stored.set(template.id, template);
  repo.get.mockImplementation(async (id: string) => stored.get(id) ?? null);
  repo.save.mockImplementation(async (t: Template) => {
    stored.set(t.id, structuredClone(t));
    return structuredClone(t);
  });
  editorStore.setState({ template: null, savedJson: "", past: [], future: [], selection: [] });
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("the template editor screen", () => {
  it("Ctrl+S writes even with nothing changed, while the Save button stays off", async () => {
    await openEditor();
    await ready();
    expect(saveButton().disabled).toBe(true);
    await ctrl("s");
    await waitFor(() => expect(repo.save).toHaveBeenCalledOnce());
    expect(await screen.findByText("Template saved")).toBeTruthy();
  });

  it("a template the repository refuses as not valid: the lasting toast says what to check", async () => {
    repo.save.mockRejectedValue(new TemplateError("invalid", "Template is not valid", ["name: too long"]));
    await openEditor();
    await ready();
    act(() => editorStore.getState().updateField("payee", { sample: "Ahmed" }));
    fireEvent.click(saveButton());
    expect(await screen.findByText("The template was not saved")).toBeTruthy();
    expect(screen.getByText("Something in this template is not valid. Check the name and the field sizes, then save again.")).toBeTruthy();
    expect(isTemplateDirty()).toBe(true);
  });

  it("Save as: a blank name keeps Save off; a good one opens the copy, clean and with nothing to undo", async () => {
    const { router } = await openEditor();
    await ready();
    act(() => editorStore.getState().updateField("payee", { sample: "Ahmed" }));
    fireEvent.click(button("Save as…"));
    const name = (await screen.findByLabelText("New template name")) as HTMLInputElement;
    expect(name.value).toBe("Salaries (copy)");
    expect(document.activeElement).toBe(name);
    const dialogSave = () => button("Save", document.querySelector("[data-save-as]")!);

    fireEvent.change(name, { target: { value: "   " } });
    expect(dialogSave().disabled).toBe(true);
    fireEvent.change(name, { target: { value: "  Bonuses  " } });
    fireEvent.click(dialogSave());

    await waitFor(() => expect(router.state.location.pathname).not.toBe(`/templates/${template.id}`));
    const copyId = router.state.location.pathname.split("/").at(-1)!;
    await waitFor(() => expect(editorStore.getState().template?.id).toBe(copyId));
    expect(stored.get(copyId)!.name).toBe("Bonuses");
    expect(stored.get(template.id)).toEqual(template);
    await screen.findByText("Saved");
    expect(isTemplateDirty()).toBe(false);
    expect(editorStore.getState().past).toEqual([]);
  });

  it("keeps its update flusher, which saves unsaved edits, registered only while it is shown", async () => {
    const before = pendingEditFlushers();
    const { router } = await openEditor();
    await ready();
    const [flush, ...others] = pendingEditFlushers().filter((f) => !before.includes(f));
    expect(others).toEqual([]);
    await act(async () => void (await flush!()));
    expect(repo.save).not.toHaveBeenCalled();
    act(() => editorStore.getState().updateField("payee", { sample: "Ahmed" }));
    await act(async () => void (await flush!()));
    expect(repo.save).toHaveBeenCalledOnce();

    await act(() => router.navigate("/"));
    await screen.findByText("templates list");
    expect(pendingEditFlushers()).toEqual(before);
  });

  it("leaving with unsaved edits asks first; Stay stays, Leave leaves and the edits wait in the store", async () => {
    const { router } = await openEditor();
    await ready();
    act(() => editorStore.getState().updateField("payee", { sample: "Ahmed" }));
    await act(() => router.navigate("/"));
    expect(await screen.findByText("Leave without saving?")).toBeTruthy();
    fireEvent.click(button("Stay"));
    await waitFor(() => expect(screen.queryByText("Leave without saving?")).toBeNull());
    expect(router.state.location.pathname).toBe(`/templates/${template.id}`);

    await act(() => router.navigate("/"));
    fireEvent.click(await findButton("Leave"));
    await screen.findByText("templates list");
    expect(isTemplateDirty()).toBe(true);
  });
});
