/**
 * How much a workbook may take once opened. The page reads it in its own process, which the system
 * ends when it grows too far; a file that would pass these limits is refused with the reason before
 * it is expanded. A batch of cheques is a table of a few thousand rows: the limits sit far above
 * any real one and far below what the page can hold.
 */
import { odsCellCount } from "./odsCells";
import { inflatedSize, zipParts } from "./zipSizes";

const MIB = 1024 * 1024;

// Measured in the program's own web process (WebKit), which takes about 30 MB for every MiB of sheet
// it reads on top of some 600 MB: 39 MiB of parts (50,000 rows of 14 text columns) took it to
// 1.8 GB, 16 MiB to 970 MB. A table of 50,000 cheques in five columns is 11 MiB and still reads.
/** One part of a zip container (a sheet, the shared strings) once inflated. */
export const PART_LIMIT_BYTES = 10 * MIB;
/** All parts together. */
export const TOTAL_LIMIT_BYTES = 12 * MIB;
/** The cells made from all sheets of a workbook (for an OpenDocument file, as its repeats ask). */
export const CELLS_LIMIT = 2_000_000;

/** Where an OpenDocument spreadsheet keeps its sheets. */
const ODS_CONTENT = "content.xml";

/** Why a workbook is too large to read. */
export type WorkbookTooLarge =
  | { kind: "part"; part: string; bytes: number; limit: number }
  | { kind: "total"; bytes: number; limit: number }
  | { kind: "cells"; cells: number; limit: number };

export type ZipCheck = { ok: true } | { ok: false; tooLarge: WorkbookTooLarge } | { ok: false; unreadable: string };

/**
 * Checks a zip container's parts against the limits from their headers alone; a part whose local
 * header declares no size is inflated as a counted stream, never held, and so is an OpenDocument
 * sheet, whose cells are counted as its repeats would make them. A container whose directory cannot
 * be walked is refused as unreadable: the reader would walk it more loosely and trust what it found
 * there.
 */
export async function checkZipContainer(bytes: Uint8Array): Promise<ZipCheck> {
  const parts = zipParts(bytes);
  if (parts === null) return { ok: false, unreadable: "the zip directory cannot be read" };
  let total = 0;
  for (const part of parts) {
    let size = part.declaredSize;
    if (size <= PART_LIMIT_BYTES && part.unbounded) size = Math.max(size, await inflatedSize(bytes, part, PART_LIMIT_BYTES));
    if (size > PART_LIMIT_BYTES) return { ok: false, tooLarge: { kind: "part", part: part.name, bytes: size, limit: PART_LIMIT_BYTES } };
    total += size;
    if (total > TOTAL_LIMIT_BYTES) return { ok: false, tooLarge: { kind: "total", bytes: total, limit: TOTAL_LIMIT_BYTES } };
  }
  const content = parts.find((part) => part.name === ODS_CONTENT);
  if (content) {
    const cells = await odsCellCount(bytes, content, CELLS_LIMIT);
    if (cells > CELLS_LIMIT) return { ok: false, tooLarge: { kind: "cells", cells, limit: CELLS_LIMIT } };
  }
  return { ok: true };
}

/** Counts the cells kept while sheets are converted; past the limit the conversion stops. */
export class CellBudget {
  private kept = 0;
  constructor(readonly limit: number = CELLS_LIMIT) {}
  /** False once more cells were kept than the limit allows. */
  take(count = 1): boolean {
    this.kept += count;
    return this.kept <= this.limit;
  }
  get count(): number {
    return this.kept;
  }
}
