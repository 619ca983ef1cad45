/**
 * The hidden container the page prints from: one sheet per cheque, the only thing visible in
 * print media. Mounted once beside the router; shows whatever `printDocumentStore` holds.
 */
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { ChequeSurface } from "../cheque/ChequeSurface";
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import type { ImageUrlMap } from "../images";
import type { ChequeRender } from "../render/types";
import { PageMarks } from "./PageMarks";
import { printPageLayout, type PrintPage } from "./pageLayout";
import { adjustmentTransform, placementTransform } from "./placement";
import { nativePrintPlatform } from "./platform";
import { printDocumentStore } from "./printDocument";
import { isNeutralAdjustment } from "./profiles";

export const PRINT_ROOT_ID = "tallyquill-print-root";
export const PRINT_PAGE_CLASS = "tq-print-page";

function printContainer(): HTMLElement {
  const found = document.getElementById(PRINT_ROOT_ID);
  if (found) return found;
  const created = document.createElement("div");
  created.id = PRINT_ROOT_ID;
  document.body.append(created);
  return created;
}

export function PrintRoot() {
  const doc = printDocumentStore((state) => state.doc);
  const [container, setContainer] = useState<HTMLElement | null>(null);
  // The container outlives this component: it is the page's, made once.
  useEffect(() => setContainer(printContainer()), []);

  if (container === null || doc === null || doc.pages.length === 0) return null;
  const layout = printPageLayout(doc.pages, doc.profile, nativePrintPlatform() === "macos" ? "webkit" : "css");
  return createPortal(
    <>
      <style>{layout.css}</style>
      <div data-print-doc={doc.id}>
        {layout.pages.map((page, index) => (
          <PrintSheet
            key={index}
            page={page}
            render={doc.pages[index]!}
            adjustment={doc.adjustments?.[index] ?? null}
            imageUrls={doc.imageUrls}
            pageMarks={doc.pageMarks}
          />
        ))}
      </div>
    </>,
    container,
  );
}

interface PrintSheetProps {
  page: PrintPage;
  render: ChequeRender;
  adjustment: PrintAdjustment | null;
  imageUrls: ImageUrlMap;
  pageMarks: boolean;
}

function PrintSheet({ page, render, adjustment, imageUrls, pageMarks }: PrintSheetProps) {
  const surface = <ChequeSurface render={render} imageUrls={imageUrls} mode="print" />;
  return (
    <div
      className={PRINT_PAGE_CLASS}
      style={{ position: "relative", width: page.box.width, height: page.box.height, overflow: "hidden" }}
    >
      <div style={{ position: "absolute", left: 0, top: 0, transformOrigin: "0 0", transform: placementTransform(page.placement) }}>
        {adjustment === null || isNeutralAdjustment(adjustment) ? (
          surface
        ) : (
          // The correction acts in cheque millimetres, before the cheque is turned, scaled and placed.
          <div data-print-adjustment="" style={{ transformOrigin: "0 0", transform: adjustmentTransform(adjustment) }}>
            {surface}
          </div>
        )}
      </div>
      {pageMarks ? <PageMarks widthMm={page.placement.pageWidthMm} heightMm={page.placement.pageHeightMm} /> : null}
    </div>
  );
}
