/**
 * The templates file's names and limits. They are part of the file format: a file another computer
 * wrote is read against exactly these, so changing one changes which files import.
 */

/** The current format, written and read. */
export const TEMPLATES_FORMAT = "tallyquill-templates";
/** The older single-template format, only read. */
export const LEGACY_FORMAT = "tallyquill-template";

/** File extensions of the two formats (the import picker accepts both). */
export const TEMPLATES_EXTENSION = "tallyquill";
export const LEGACY_EXTENSION = "cheque";

/** The only template schema version a current file holds. */
export const FILE_SCHEMA_VERSION = 6;
/** The only version of the older format. */
export const LEGACY_FORMAT_VERSION = 1;

export const transferLimits = {
  /** Bytes of a file read (10 MiB). */
  fileBytes: 10_485_760,
  templates: 200,
  fieldsPerTemplate: 300,
  zonesPerField: 20,
  keepClearAreas: 50,
  /** Nesting depth of a valid file. */
  depth: 16,
  /** Nesting depth a file may have before it is parsed at all. */
  parseDepth: 256,
  /** Names and labels; also the cut of `cleanText`. */
  name: 200,
  /** Any text value of the file. */
  text: 1000,
  /** Short texts, the largest box count, and member names. */
  short: 64,
  crossingText: 64,
  crossingTextPerTemplate: 256,
  mm: 1000,
  minFontPt: 1,
  minZoneMm: 0.1,
  minChequeMm: 10,
} as const;

/** How many issues an error or a content scan gathers before it stops listing. */
export const ISSUES_SHOWN = 10;
