import { describe, expect, it } from "vitest";

import { chooseSystemPrinter, listPrinters, type ListPrintersDeps, type PrinterList } from "./printers";

function deps(answer: () => Promise<unknown>, desktop = true): ListPrintersDeps & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    isDesktopShell: () => desktop,
    loadInvoke: async () => (command: string) => {
      calls.push(command);
      return answer();
    },
  };
}

describe("listPrinters", () => {
  it("asks the host in the desktop shell and passes its list on", async () => {
    const hostList: PrinterList = { printers: ["Office", "Front desk"], defaultPrinter: "Front desk" };
    const d = deps(async () => hostList);
    expect(await listPrinters(d)).toEqual(hostList);
    expect(d.calls).toEqual(["list_printers"]);
  });

  it("answers an empty list in a browser, on a failed call and on an answer of the wrong shape", async () => {
    const empty = { printers: [], defaultPrinter: null };
    const browser = deps(async () => ({ printers: ["X"], defaultPrinter: null }), false);
    expect(await listPrinters(browser)).toEqual(empty);
    expect(browser.calls).toEqual([]);
    expect(await listPrinters(deps(() => Promise.reject(new Error("gone"))))).toEqual(empty);
    expect(await listPrinters(deps(async () => ({ printers: [1], defaultPrinter: null })))).toEqual(empty);
    expect(await listPrinters(deps(async () => null))).toEqual(empty);
  });
});

describe("chooseSystemPrinter", () => {
  const list: PrinterList = { printers: ["Office", "Front desk"], defaultPrinter: "Front desk" };
  it.each([
    ["the wanted printer when listed", list, "Office", "Office"],
    ["the default for an unknown name", list, "Gone", "Front desk"],
    ["the default for a profile called Default", list, "Default", "Front desk"],
    ["the default when nothing is wanted", list, null, "Front desk"],
    ["the first printer with no default", { printers: ["Office", "Front desk"], defaultPrinter: null }, "Gone", "Office"],
    ["the first printer when the default is not listed", { printers: ["Office"], defaultPrinter: "Elsewhere" }, null, "Office"],
    ["none with no printers", { printers: [], defaultPrinter: "Front desk" }, "Front desk", null],
  ] as const)("%s", (_label, printers, wanted, expected) => {
    expect(chooseSystemPrinter({ printers: [...printers.printers], defaultPrinter: printers.defaultPrinter }, wanted)).toBe(
      expected,
    );
  });
});
