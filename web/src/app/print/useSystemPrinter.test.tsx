// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { PrinterList } from "./printers";
import { useSystemPrinter, type SystemPrinterDeps } from "./useSystemPrinter";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

const office: PrinterList = { printers: ["Office", "Front desk"], defaultPrinter: "Front desk" };

function setUp(canChoose = true) {
  const answers: ReturnType<typeof deferred<PrinterList>>[] = [];
  const deps: SystemPrinterDeps = {
    canChoose: () => canChoose,
    listPrinters: vi.fn(() => {
      const answer = deferred<PrinterList>();
      answers.push(answer);
      return answer.promise;
    }),
  };
  const hook = renderHook(({ wanted, profile }) => useSystemPrinter(wanted, profile, deps), {
    initialProps: { wanted: true, profile: "Default" },
  });
  return { deps, answers, hook };
}

describe("useSystemPrinter", () => {
  it("is loading with nothing selected until the list comes, then takes the profile's printer or the default", async () => {
    const { answers, hook } = setUp();
    expect(hook.result.current).toMatchObject({ enabled: true, loading: true, printers: [], selected: null });
    await act(async () => answers[0]!.resolve(office));
    expect(hook.result.current).toMatchObject({ loading: false, printers: ["Office", "Front desk"], selected: "Front desk" });
    hook.rerender({ wanted: true, profile: "Office" });
    expect(hook.result.current.selected).toBe("Office");
  });

  it("asks again each time it becomes wanted, and a later list replaces the earlier one", async () => {
    const { deps, answers, hook } = setUp();
    await act(async () => answers[0]!.resolve(office));
    hook.rerender({ wanted: false, profile: "Default" });
    hook.rerender({ wanted: true, profile: "Default" });
    expect(deps.listPrinters).toHaveBeenCalledTimes(2);
    // Still the first list while the second is on its way: no loading again.
    expect(hook.result.current).toMatchObject({ loading: false, selected: "Front desk" });
    await act(async () => answers[1]!.resolve({ printers: ["New"], defaultPrinter: null }));
    expect(hook.result.current).toMatchObject({ printers: ["New"], selected: "New" });
  });

  it("drops an answer that arrives after a newer request", async () => {
    const { answers, hook } = setUp();
    hook.rerender({ wanted: false, profile: "Default" });
    hook.rerender({ wanted: true, profile: "Default" });
    await act(async () => answers[1]!.resolve({ printers: ["Newer"], defaultPrinter: null }));
    await act(async () => answers[0]!.resolve(office));
    expect(hook.result.current.printers).toEqual(["Newer"]);
  });

  it("keeps the user's choice for the profile it was made for only", async () => {
    const { answers, hook } = setUp();
    await act(async () => answers[0]!.resolve(office));
    act(() => hook.result.current.choose("Office"));
    expect(hook.result.current.selected).toBe("Office");
    hook.rerender({ wanted: true, profile: "Front desk" });
    expect(hook.result.current.selected).toBe("Front desk");
    hook.rerender({ wanted: true, profile: "Default" });
    expect(hook.result.current.selected).toBe("Front desk");
  });

  it("asks nothing where no system printer is chosen", async () => {
    const { deps, hook } = setUp(false);
    await waitFor(() => expect(hook.result.current).toMatchObject({ enabled: false, loading: false, selected: null }));
    expect(deps.listPrinters).not.toHaveBeenCalled();
  });
});
