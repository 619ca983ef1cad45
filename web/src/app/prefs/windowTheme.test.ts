import { describe, expect, it, vi } from "vitest";
import { windowThemeWriter } from "./windowTheme";

describe("the window theme left for the desktop program", () => {
  it("writes each theme the preferences take once, one word a line, and again after a failed write", async () => {
    const written: string[] = [];
    let fail = false;
    const write = windowThemeWriter(async (text) => {
      if (fail) throw new Error("disk full");
      written.push(text);
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    write("dark");
    write("dark");
    write("light");
    fail = true;
    write("dark");
    await Promise.resolve();
    await Promise.resolve();
    fail = false;
    write("dark");
    expect(written).toEqual(["dark\n", "light\n", "dark\n"]);
  });
});
