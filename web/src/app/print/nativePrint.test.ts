import { describe, expect, it, vi } from "vitest";
import type { HostInternals } from "../platform/shell";
import { closingRequest, mayHavePrinted, NativePrintError, nativePrintErrorOf, printNative, type InvokeCommand, type PrintRequest } from "./nativePrint";
import { nativePrintPlatformOf, platformFromUserAgent } from "./platform";

const request: PrintRequest = { pageWidthMm: 210, pageHeightMm: 297, printer: "Office ÄÖ · طابعة", pages: 3, job: "part-1", last: false, index: 2, asks: true };
const pdf = new TextEncoder().encode("%PDF-1.7 … %%EOF");
const withInvoke = (invoke: InvokeCommand) => ({ loadInvoke: async () => invoke });

describe("printNative", () => {
  it("sends the document's bytes as the body and the request, percent-encoded JSON, in its header; answers the host's answer", async () => {
    const invoke = vi.fn<InvokeCommand>(async () => "printed");
    await expect(printNative(request, pdf, withInvoke(invoke))).resolves.toBe("printed");
    expect(invoke).toHaveBeenCalledExactlyOnceWith("print_native", pdf, { headers: { "x-tallyquill-print": expect.any(String) } });
    const header = invoke.mock.calls[0]![2].headers!["x-tallyquill-print"]!;
    // A header carries only plain ASCII; the printer's name comes back whole.
    expect(header).toMatch(/^[\x21-\x7e]+$/);
    expect(JSON.parse(decodeURIComponent(header))).toEqual(request);
    await expect(printNative(request, pdf, withInvoke(async () => "cancelled"))).resolves.toBe("cancelled");
    await expect(printNative(request, pdf, withInvoke(async () => "released"))).resolves.toBe("released");
  });

  it("ends a part with an empty document, no pages and the part's last flag, and takes the host's closed", async () => {
    const invoke = vi.fn<InvokeCommand>(async () => "closed");
    await expect(printNative(closingRequest(request), new Uint8Array(0), withInvoke(invoke))).resolves.toBe("closed");
    const header = invoke.mock.calls[0]![2].headers!["x-tallyquill-print"]!;
    expect(JSON.parse(decodeURIComponent(header))).toEqual({ ...request, pages: 0, last: true });
    expect(invoke.mock.calls[0]![1]).toHaveLength(0);
  });

  it.each([
    ["PrinterUnavailable", "printerUnavailable", "PrinterUnavailable"],
    ["PrintFailed: status 2", "printFailed", "PrintFailed: status 2"],
    ["PrintFailed: the printer server did not answer", "printerSilent", "PrintFailed: the printer server did not answer"],
    ["PrintFailed: the print job could not be recorded: /d/print-jobs.json: Is a directory", "notRecorded", "PrintFailed: the print job could not be recorded: /d/print-jobs.json: Is a directory"],
    [new Error("PrinterUnavailable: gone"), "printerUnavailable", "PrinterUnavailable: gone"],
    [new TypeError("Load failed"), "printFailed", "Load failed"],
    [{ toString: (): string => "odd" }, "printFailed", "odd"],
    [null, "printFailed", "null"],
  ])("turns the rejection %s into code %s", async (reason, code, detail) => {
    const failing = printNative(request, pdf, withInvoke(async () => Promise.reject(reason)));
    const error = (await failing.catch((e: unknown) => e)) as NativePrintError;
    expect(error).toBeInstanceOf(NativePrintError);
    expect({ name: error.name, code: error.code, detail: error.detail, message: error.message }).toEqual({
      name: "NativePrintError",
      code,
      detail,
      message: detail,
    });
  });

  it("fails when the bridge cannot be loaded, and never reads another answer as printed", async () => {
    const unloadable = await printNative(request, pdf, { loadInvoke: () => Promise.reject(new Error("chunk failed")) }).catch((e: unknown) => e);
    expect(unloadable).toMatchObject({ name: "NativePrintError", code: "printFailed", detail: "chunk failed" });
    const odd = await printNative(request, pdf, withInvoke(async () => ({ ok: true }))).catch((e: unknown) => e);
    expect(odd).toMatchObject({ code: "printFailed", detail: 'PrintFailed: unexpected answer {"ok":true}' });
  });
});

describe("a failure that leaves the part able to print", () => {
  it.each([
    ["PrintFailed: the printer server did not answer (the part may print)", true],
    ["PrintFailed: the printer server did not answer", false],
    ["PrinterUnavailable", false],
  ])("%s: %s", (text, may) => {
    expect(mayHavePrinted(nativePrintErrorOf(text))).toBe(may);
  });
});

describe("which system prints natively", () => {
  const windowsUa = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120";
  const macUa = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15";
  const linuxUa = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";
  const host = (platform?: string): HostInternals => ({ desktop: true, secret: "s", ...(platform === undefined ? {} : { platform }) });

  it.each([
    ["linux", windowsUa, "linux"],
    ["linux", linuxUa, "linux"],
    ["windows", linuxUa, "windows"],
    ["windows", macUa, "windows"],
    ["macos", linuxUa, "macos"],
    [undefined, windowsUa, "windows"],
    [undefined, macUa, "macos"],
    [undefined, linuxUa, null],
    ["beos", windowsUa, "windows"],
    ["beos", linuxUa, null],
  ])("host says %s, user agent %s: %s", (platform, userAgent, expected) => {
    expect(nativePrintPlatformOf(host(platform), userAgent)).toBe(expected);
  });

  it("never prints natively outside the desktop host, whatever the user agent says", () => {
    for (const userAgent of [windowsUa, macUa, linuxUa]) expect(nativePrintPlatformOf(null, userAgent)).toBeNull();
  });

  it.each([
    ["Mozilla/5.0 (WINDOWS nt 6.1)", "windows"],
    ["Mozilla/5.0 (Macintosh)", "macos"],
    ["Something Mac OS X", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "other"],
    ["", "other"],
  ])("reads %s as %s", (userAgent, platform) => {
    expect(platformFromUserAgent(userAgent)).toBe(platform);
  });
});
