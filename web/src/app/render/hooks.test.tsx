// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { emptyChequeValues, type ChequeSnapshot } from "../model/cheque";
import { newField } from "../model/fields";
import { uiSettingsStore } from "../prefs/store";

let settle: () => void = () => undefined;
const settled = new Promise<void>((resolve) => {
  settle = resolve;
});

vi.mock("./fonts", () => ({ printFontsSettled: () => settled }));
vi.mock("./measure", () => ({ getTextMeasurer: () => (text: string) => text.length }));

const { useChequeRender, useFontsReady } = await import("./hooks");

const words = newField("amount_words", { id: "words", lang: "en" });
const snapshot: ChequeSnapshot = { templateId: "t", name: "T", widthMm: 175, heightMm: 80, fields: [words], schemaVersion: 6 };
const values = { ...emptyChequeValues(), amount: "5" };

describe("render hooks", () => {
  it("renders once the fonts have settled, and again when the words settings change", async () => {
    const { result } = renderHook(() => ({ ready: useFontsReady(), render: useChequeRender(snapshot, values) }));
    expect(result.current).toEqual({ ready: false, render: null });
    await act(async () => settle());
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.render?.fields[0]?.text).toBe("Five\u00A0pounds only");
    act(() => uiSettingsStore.getState().update({ defaultCurrency: "USD" }));
    expect(result.current.render?.fields[0]?.text).toBe("Five\u00A0dollars only");
  });

  it("gives no render without a snapshot", () => {
    const { result } = renderHook(() => useChequeRender(null, values));
    expect(result.current).toBeNull();
  });
});
