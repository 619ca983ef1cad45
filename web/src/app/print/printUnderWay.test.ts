import { expect, it } from "vitest";
import { defaultPrinterProfile } from "./profiles";
import { createPrintDocumentStore } from "./printDocument";
import { createNativePrintsStore, isPrintUnderWay } from "./printUnderWay";

it("counts a print under way while a document is shown or a native print sends, until each ends", () => {
  const documents = createPrintDocumentStore(() => undefined);
  const natives = createNativePrintsStore();
  const underWay = () => isPrintUnderWay(documents, natives);
  expect(underWay()).toBe(false);

  natives.getState().begin();
  natives.getState().begin();
  natives.getState().end();
  expect(underWay()).toBe(true);
  natives.getState().end();
  // An unmatched end never hides a later print.
  natives.getState().end();
  expect(underWay()).toBe(false);
  natives.getState().begin();
  expect(underWay()).toBe(true);
  natives.getState().end();

  documents.getState().show({ pages: [], profile: defaultPrinterProfile(), imageUrls: {}, ownedUrls: [], pageMarks: false });
  expect(underWay()).toBe(true);
  documents.getState().clear();
  expect(underWay()).toBe(false);
});
