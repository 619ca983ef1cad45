import { afterEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../platform/bridge", () => ({ invoke }));

const { frontendLog } = await import("./frontendLog");

describe("frontendLog", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    invoke.mockReset();
  });

  it("in a plain browser writes to the console only", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    await frontendLog("info", "ready runtime=browser");
    expect(info).toHaveBeenCalledWith("ready runtime=browser");
    expect(invoke).not.toHaveBeenCalled();
  });

  it("in the desktop shell also sends the line to the host, and never fails when that fails", async () => {
    vi.stubGlobal("window", { __TALLYQUILL_INTERNALS__: { desktop: true, secret: "s" } });
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    invoke.mockRejectedValueOnce(new Error("host gone"));
    await expect(frontendLog("error", "startup failed: disk full")).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith("startup failed: disk full");
    expect(invoke).toHaveBeenCalledWith("frontend_log", { level: "error", message: "startup failed: disk full" });
  });
});
