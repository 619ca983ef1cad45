// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { PayeeRecord, PayeesRepo } from "../data/repos";
import { payeeTouchStore, touchPayee, touchPayees, usePayeeSuggestions } from "./payeeSuggestions";

const record = (name: string, shortName: string | null = null): PayeeRecord => ({ id: `p-${name}`, name, shortName, defaultMemo: null, lastUsedAt: null });

function fakePayees(names: string[]) {
  const touched: string[] = [];
  let failing = false;
  const repo: Pick<PayeesRepo, "search" | "touch" | "touchMany"> = {
    search: vi.fn(async (text: string, limit?: number) => {
      if (failing) throw new Error("database is locked");
      return names.filter((name) => name.includes(text.trim())).slice(0, limit).map((name) => record(name, name === "Nile Traders" ? "NT" : null));
    }),
    touch: async (name: string) => {
      if (failing) throw new Error("database is locked");
      touched.push(name);
      names.unshift(name);
    },
    touchMany: async (list: readonly string[]) => {
      if (failing) throw new Error("database is locked");
      for (const name of new Set(list.map((each) => each.trim()).filter(Boolean))) (touched.push(name), names.unshift(name));
    },
  };
  return { repo, touched, fail: () => (failing = true) };
}

describe("touching payees", () => {
  it("touches each distinct trimmed name once, in order, and reads the suggestions again once", async () => {
    const { repo, touched } = fakePayees([]);
    const before = payeeTouchStore.getState().counter;
    await touchPayees([" Nile Traders ", "", "Delta Co", "Nile Traders", "   "], repo);
    expect(touched).toEqual(["Nile Traders", "Delta Co"]);
    expect(payeeTouchStore.getState().counter).toBe(before + 1);
  });

  it("still reads again after a failure, which passes on", async () => {
    const { repo, fail } = fakePayees([]);
    fail();
    const before = payeeTouchStore.getState().counter;
    await expect(touchPayee("Nile Traders", repo)).rejects.toThrow("locked");
    await expect(touchPayees(["A", "B"], repo)).rejects.toThrow("locked");
    expect(payeeTouchStore.getState().counter).toBe(before + 2);
  });
});

describe("usePayeeSuggestions", () => {
  it("offers matching payees with their short names, reads again after a touch, and keeps the last list when a read fails", async () => {
    const payees = fakePayees(["Nile Traders", "Delta Co"]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { result, rerender } = renderHook(({ text }) => usePayeeSuggestions(text, 12, () => payees.repo), { initialProps: { text: "" } });
    await waitFor(() => expect(result.current).toEqual([{ value: "p-Nile Traders", label: "Nile Traders", hint: "NT" }, { value: "p-Delta Co", label: "Delta Co" }]));
    expect(payees.repo.search).toHaveBeenLastCalledWith("", 12);

    rerender({ text: "Del" });
    await waitFor(() => expect(result.current.map((option) => option.label)).toEqual(["Delta Co"]));
    await act(() => touchPayee("Delta Cola", payees.repo));
    await waitFor(() => expect(result.current.map((option) => option.label)).toEqual(["Delta Cola", "Delta Co"]));

    payees.fail();
    rerender({ text: "Delt" });
    await waitFor(() => expect(warn).toHaveBeenCalledWith("payees: could not read the suggestions", expect.any(Error)));
    expect(result.current.map((option) => option.label)).toEqual(["Delta Cola", "Delta Co"]);
    warn.mockRestore();
  });
});
