/**
 * One document of printed sheets, written: the same code serves the sheet writer's worker and the
 * page itself where there is no worker. It never throws, so there is always a reply to post.
 */
import { errorText } from "../model/errorText";
import { pictureKey, type SheetDocumentReply, type SheetDocumentRequest } from "./sheetDocument";
import { writeChequesPdf, type SharedFonts } from "./writeChequesPdf";

/** What stays between the documents of one part: the fonts as loaded, parsed and compressed. */
export interface SheetWriterState {
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  shared: SharedFonts;
}

export async function writeSheetDocument(request: SheetDocumentRequest, state: SheetWriterState): Promise<SheetDocumentReply> {
  try {
    const pictures = new Map(request.pictures);
    const bytes = await writeChequesPdf(
      request.renders,
      {
        loadFont: state.loadFont,
        loadImage: async (assetId, tint) => pictures.get(pictureKey(assetId, tint)) ?? null,
        shared: state.shared,
      },
      request.info,
      request.sheets,
    );
    return { id: request.id, ok: true, bytes };
  } catch (error) {
    return { id: request.id, ok: false, error: errorText(error) };
  }
}
