// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { createEditorStore, useEditorSlice, useTemplateDirty } from "./editorStore";

describe("editor hooks", () => {
  it("useTemplateDirty flips on an edit and back on undo", () => {
    const store = createEditorStore({ now: () => 0 });
    store.getState().load(sampleTemplate());
    const { result } = renderHook(() => useTemplateDirty(store));
    expect(result.current).toBe(false);
    act(() => store.getState().updateField("payee", { sample: "Ahmed" }));
    expect(result.current).toBe(true);
    act(() => store.getState().undo());
    expect(result.current).toBe(false);
  });

  it("an object slice renders once per real change of its members", () => {
    const store = createEditorStore({ now: () => 0 });
    store.getState().load(sampleTemplate());
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useEditorSlice((s) => ({ selection: s.selection, snap: s.snap }), store);
    });
    expect(renders).toBe(1);
    act(() => store.getState().setDragging(true));
    act(() => store.getState().setUserZoom(3));
    expect(renders).toBe(1);
    act(() => store.getState().setSnap(false));
    expect(renders).toBe(2);
    act(() => store.getState().select({ fieldId: "payee", zoneIndex: 0 }));
    expect(renders).toBe(3);
    expect(result.current).toEqual({ selection: [{ fieldId: "payee", zoneIndex: 0 }], snap: false });
  });
});
