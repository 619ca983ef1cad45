import { describe, expect, it, vi } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Template } from "@/app/model/template";
import { createEditorStore, isTemplateDirty } from "./editorStore";
import { saveEditorTemplate, saveEditorTemplateIfDirty, type EditorSaveDeps } from "./saving";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function saveDeps(save: (template: Template) => Promise<Template> = async (t) => structuredClone(t)) {
  const store = createEditorStore({ now: () => 0 });
  store.getState().load(sampleTemplate());
  const deps: EditorSaveDeps = { repo: { save: vi.fn(save) }, store, now: () => "2026-02-02T10:00:00.000Z", newId: () => "new-id", refreshFacts: vi.fn() };
  return deps;
}

describe("saving the edited template", () => {
  it("an edit made while the save runs stays in the editor, dirty", async () => {
    const written = deferred<Template>();
    const deps = saveDeps(() => written.promise);
    deps.store.getState().updateField("payee", { sample: "Before" });
    const saving = saveEditorTemplate(deps.store.getState().template!, deps);
    deps.store.getState().updateField("payee", { sample: "During" });
    const sent = vi.mocked(deps.repo.save).mock.calls[0]![0];
    written.resolve(structuredClone(sent));
    await saving;

    const state = deps.store.getState();
    expect(state.template!.fields.find((f) => f.id === "payee")!.sample).toBe("During");
    expect(isTemplateDirty(state)).toBe(true);
    expect(JSON.parse(state.savedJson).updatedAt).toBe("2026-02-02T10:00:00.000Z");
    expect(deps.refreshFacts).toHaveBeenCalledOnce();
  });

  it("two saves asked for at once run one after the other and leave the editor clean", async () => {
    const writes = [deferred<Template>(), deferred<Template>()];
    let n = 0;
    const times = ["2026-02-02T10:00:00.000Z", "2026-02-02T10:00:01.000Z"];
    const deps = saveDeps(() => writes[n++]!.promise);
    deps.now = () => times[n] ?? "later";
    deps.store.getState().updateField("payee", { sample: "Ctrl+S" });
    const pressed = deps.store.getState().template!;
    const first = saveEditorTemplate(pressed, deps);
    const second = saveEditorTemplate(pressed, deps);
    await Promise.resolve();
    expect(deps.repo.save).toHaveBeenCalledOnce();
    writes[0]!.resolve(structuredClone(vi.mocked(deps.repo.save).mock.calls[0]![0]));
    await first;
    await vi.waitFor(() => expect(deps.repo.save).toHaveBeenCalledTimes(2));
    writes[1]!.resolve(structuredClone(vi.mocked(deps.repo.save).mock.calls[1]![0]));
    await second;
    const state = deps.store.getState();
    expect(isTemplateDirty(state)).toBe(false);
    expect(state.template!.updatedAt).toBe("2026-02-02T10:00:01.000Z");
    expect(state.template!.fields.find((f) => f.id === "payee")!.sample).toBe("Ctrl+S");
  });

  it("a save that ends after another template was opened leaves that one clean", async () => {
    const written = deferred<Template>();
    const deps = saveDeps(() => written.promise);
    deps.store.getState().updateField("payee", { sample: "Before" });
    const saving = saveEditorTemplate(deps.store.getState().template!, deps);
    deps.store.getState().load(sampleTemplate({ id: "tpl-2", name: "Other" }));
    written.resolve(structuredClone(vi.mocked(deps.repo.save).mock.calls[0]![0]));
    await saving;
    expect(deps.store.getState().template!.id).toBe("tpl-2");
    expect(isTemplateDirty(deps.store.getState())).toBe(false);
  });

  it("a save with no edit in between leaves the editor clean on the stored copy", async () => {
    const deps = saveDeps();
    deps.store.getState().updateField("payee", { sample: "Ahmed" });
    await saveEditorTemplate(deps.store.getState().template!, deps);
    expect(isTemplateDirty(deps.store.getState())).toBe(false);
    expect(deps.store.getState().template!.updatedAt).toBe("2026-02-02T10:00:00.000Z");
  });

  it("a refused save changes nothing and propagates", async () => {
    const deps = saveDeps(async () => {
      throw new Error("disk full");
    });
    deps.store.getState().updateField("payee", { sample: "Ahmed" });
    await expect(saveEditorTemplate(deps.store.getState().template!, deps)).rejects.toThrow("disk full");
    expect(isTemplateDirty(deps.store.getState())).toBe(true);
    expect(deps.refreshFacts).not.toHaveBeenCalled();
  });

  it("the update's save writes only when there are unsaved changes", async () => {
    const deps = saveDeps();
    await saveEditorTemplateIfDirty(deps);
    expect(deps.repo.save).not.toHaveBeenCalled();
    deps.store.getState().updateField("payee", { sample: "Ahmed" });
    await saveEditorTemplateIfDirty(deps);
    expect(deps.repo.save).toHaveBeenCalledOnce();
  });
});
