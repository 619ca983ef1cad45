// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { defaultPrinterProfile } from "./profiles";
import { printDocumentStore } from "./printDocument";
import { attachPrintTestHandle, PRINT_TEST_HANDLE, type PrintTestHandle } from "./testHandle";

afterEach(() => {
  delete window.__TALLYQUILL_INTERNALS__;
});

const handle = () => (window as unknown as Record<string, PrintTestHandle | undefined>)[PRINT_TEST_HANDLE];

it("offers the print test handle only to a page a test drives", () => {
  attachPrintTestHandle();
  window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "s", platform: "linux" };
  attachPrintTestHandle();
  expect(handle()).toBeUndefined();

  window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "s", platform: "linux", automation: true };
  attachPrintTestHandle();
  const doc = { pages: [], profile: defaultPrinterProfile(), imageUrls: {}, ownedUrls: [], pageMarks: false };
  const id = handle()!.show(doc);
  expect(printDocumentStore.getState().doc?.id).toBe(id);
  handle()!.clear();
  expect(printDocumentStore.getState().doc).toBeNull();
});
