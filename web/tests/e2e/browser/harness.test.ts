// The component harness itself: a fixture mounts with the program's translations, in both directions.
import { afterAll, beforeAll, expect, it } from "vitest";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

it.each([
  ["en", "ltr"],
  ["ar", "rtl"],
] as const)("mounts a fixture in %s, %s", async (lang, dir) => {
  await harness.open("hello", { lang });
  expect(await harness.page.getAttribute("html", "dir")).toBe(dir);
  expect(await harness.page.textContent("[data-testid=hello]")).toBe("Tallyquill");
});

it("names a missing fixture", async () => {
  await expect(harness.open("no-such-fixture")).rejects.toThrow('no fixture named "no-such-fixture"');
});
