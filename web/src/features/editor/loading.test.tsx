// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Template } from "@/app/model/template";
import { createEditorStore, isTemplateDirty } from "./editorStore";
import { useEditorLoad, type EditorLoadDeps } from "./loading";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const A = sampleTemplate({ id: "A", name: "Salaries", updatedAt: "2026-01-01T00:00:00.000Z" });
const B = sampleTemplate({ id: "B", name: "Suppliers" });

function loadDeps(get: EditorLoadDeps["get"]) {
  const store = createEditorStore({ now: () => 0 });
  const deps: EditorLoadDeps = { get: vi.fn(get), store, rememberTemplate: vi.fn(), logError: vi.fn() };
  return deps;
}

describe("opening a template", () => {
  it.each([
    ["B answers first, then A", ["B", "A"]],
    ["A answers first, then B", ["A", "B"]],
  ] as const)("only the address still shown counts: %s", async (_, order) => {
    const answers = { A: deferred<Template | null>(), B: deferred<Template | null>() };
    const deps = loadDeps((id) => answers[id as "A" | "B"].promise);
    const { result, rerender } = renderHook(({ id }) => useEditorLoad(id, deps), { initialProps: { id: "A" } });
    rerender({ id: "B" });
    for (const id of order) await act(async () => answers[id].resolve(id === "A" ? A : B));

    expect(result.current).toEqual({ status: "ready" });
    expect(deps.store.getState().template?.id).toBe("B");
    expect(deps.rememberTemplate).toHaveBeenCalledExactlyOnceWith("B");
  });

  it("keeps unsaved edits only while the stored template is the one they were made on", async () => {
    for (const [storedAt, kept] of [
      [A.updatedAt, true],
      ["2026-03-03T00:00:00.000Z", false],
    ] as const) {
      const deps = loadDeps(async () => ({ ...A, updatedAt: storedAt, name: "Imported" }));
      deps.store.getState().load(A);
      deps.store.getState().updateField("payee", { sample: "Edited" });
      const { result } = renderHook(() => useEditorLoad("A", deps));
      await waitFor(() => expect(result.current.status).toBe("ready"));

      const state = deps.store.getState();
      expect(state.template!.name).toBe(kept ? "Salaries" : "Imported");
      expect(isTemplateDirty(state)).toBe(kept);
      expect(state.past.length).toBe(kept ? 1 : 0);
    }
  });

  it("a clean copy in the store is read again (no stale undo steps)", async () => {
    const deps = loadDeps(async () => A);
    deps.store.getState().load(A);
    deps.store.getState().updateField("payee", { sample: "Edited" });
    deps.store.getState().undo();
    const { result } = renderHook(() => useEditorLoad("A", deps));
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(deps.store.getState().future).toEqual([]);
  });

  it.each([
    ["no such template", async () => null, null],
    ["an unreadable row", async () => Promise.reject(new Error("template is from a newer version")), "template is from a newer version"],
  ])("%s: the not-found state, the reason shown and logged", async (_, get, error) => {
    const deps = loadDeps(get);
    const { result } = renderHook(() => useEditorLoad("A", deps));
    await waitFor(() => expect(result.current.status).toBe("missing"));
    expect(result.current).toEqual({ status: "missing", error });
    expect(deps.logError).toHaveBeenCalledTimes(error ? 1 : 0);
  });
});
