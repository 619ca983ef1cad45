/** What the page and the sheet writer's worker say to each other: one document of printed sheets each way. */
import type { PictureBytes } from "../images";
import type { ChequeRender } from "../render/types";
import type { SheetPage } from "./sheetPage";
import type { PdfInfo } from "./writeChequesPdf";

/** A picture the document draws, under `pictureKey` of its asset and tint; null: it has none to draw. */
export type SheetPicture = [key: string, picture: PictureBytes | null];

export interface SheetDocumentRequest {
  id: number;
  renders: ChequeRender[];
  /** One per render. */
  sheets: SheetPage[];
  info: PdfInfo;
  /** Every picture the renders draw, loaded by the page (the pictures live in its data). */
  pictures: SheetPicture[];
}

export type SheetDocumentReply = { id: number; ok: true; bytes: Uint8Array } | { id: number; ok: false; error: string };

export function pictureKey(assetId: string, tint: string | null): string {
  return `${assetId}|${tint || ""}`;
}
