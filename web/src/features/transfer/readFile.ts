/**
 * Reading a templates file. Every step can refuse the file, in a fixed order: the cheap checks on
 * the bytes and the text come before parsing, a newer version is named before anything else is
 * judged, encoded data is refused before the checksum, and the checksum before the layouts.
 * Reading has no effect besides its result.
 */
import { isPlainObject, type PlainObject } from "@/app/model/plainData";
import { templatesFileChecksum } from "./checksum";
import { templateToTransfer, transferToTemplate, upgradeChecked, type ImportedTemplate } from "./convert";
import { findEmbeddedData } from "./embeddedData";
import { checkAgainst, legacyFileSchema, templatesFileSchema, transferTemplateSchema } from "./fileSchema";
import {
  FILE_SCHEMA_VERSION,
  LEGACY_FORMAT,
  LEGACY_FORMAT_VERSION,
  TEMPLATES_FORMAT,
  transferLimits as limits,
} from "./limits";
import { TransferError } from "./transferError";

/** What a file held: its kind ("tallyquill" current, "cheque" older), where it came from, its templates. */
export interface TemplatesFileContent {
  kind: "tallyquill" | "cheque";
  appVersion: string | null;
  exportedAt: string | null;
  templates: ImportedTemplate[];
}

export interface ReadOptions {
  /** The time that dates the templates made from the file; the current time when not given. */
  now?: Date;
}

const BYTE_ORDER_MARK = "\uFEFF";

/** Decodes strictly; one byte-order mark is kept for the caller, who removes exactly one. */
function decodeUtf8(bytes: Uint8Array): { ok: true; text: string } | { ok: false; text: string } {
  try {
    return { ok: true, text: new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes) };
  } catch {
    return { ok: false, text: new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes) };
  }
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPENERS: ReadonlySet<number> = new Set([0x5b, 0x7b]);
const CLOSERS: ReadonlySet<number> = new Set([0x5d, 0x7d]);

/** The deepest nesting of brackets and braces outside strings, counted over the raw text. */
export function nestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (inString) {
      // A backslash escapes the next unit, so `\\` is one escaped backslash and the quote after
      // it ends the string.
      if (unit === BACKSLASH) i += 1;
      else if (unit === QUOTE) inString = false;
    } else if (unit === QUOTE) {
      inString = true;
    } else if (OPENERS.has(unit)) {
      depth += 1;
      if (depth > deepest) deepest = depth;
    } else if (CLOSERS.has(unit)) {
      depth -= 1;
    }
  }
  return deepest;
}

/** A text that could not be read: damaged when it names either format, else not a templates file. */
function refusal(text: string, reason: string): TransferError {
  const namesFormat = text.includes(`"${TEMPLATES_FORMAT}"`) || text.includes(`"${LEGACY_FORMAT}"`);
  return namesFormat
    ? new TransferError("damaged", `The templates file is damaged (${reason})`)
    : new TransferError("not_a_templates_file", `The file is not a ${TEMPLATES_FORMAT} file (${reason})`);
}

const isWholeAbove = (value: unknown, limit: number): value is number =>
  typeof value === "number" && Number.isInteger(value) && value > limit;

function newerVersion(file: PlainObject): TransferError | null {
  const max = FILE_SCHEMA_VERSION;
  if (file.format === TEMPLATES_FORMAT) {
    if (isWholeAbove(file.schemaVersion, max)) {
      return new TransferError("newer_version", `The file uses template schema ${file.schemaVersion}; this app reads up to ${max}`);
    }
    return null;
  }
  if (isWholeAbove(file.formatVersion, LEGACY_FORMAT_VERSION)) {
    return new TransferError("newer_version", `The template file format ${file.formatVersion} was made by a newer version of the app`);
  }
  const template = file.template;
  if (isPlainObject(template) && isWholeAbove(template.schemaVersion, max)) {
    return new TransferError("newer_version", `The template uses schema ${template.schemaVersion}; this app reads up to ${max}`);
  }
  return null;
}

/** "template: …" becomes "<prefix>: …", "x: …" becomes "<prefix>.x: …". */
function underPath(prefix: string, issue: string): string {
  return issue.startsWith("template:") ? prefix + issue.slice("template".length) : `${prefix}.${issue}`;
}

function readLegacyFile(file: PlainObject, now: Date): TemplatesFileContent {
  const checked = checkAgainst(legacyFileSchema, file, "file");
  if (!checked.ok) throw new TransferError("damaged", "The template file is not valid", checked.issues);
  const at = now.toISOString();
  const upgraded = upgradeChecked({
    ...checked.value.template,
    id: "imported",
    createdAt: at,
    updatedAt: at,
    backgroundAssetId: null,
    userImageAssetId: null,
    userImageSourceAssetId: null,
    userImageCrop: null,
  });
  const transfer = checkAgainst(transferTemplateSchema, templateToTransfer(upgraded), "template");
  if (!transfer.ok) {
    throw new TransferError("damaged", "The template file is not valid", transfer.issues.map((issue) => underPath("template", issue)));
  }
  return {
    kind: "cheque",
    appVersion: null,
    exportedAt: checked.value.exportedAt ?? null,
    templates: [transferToTemplate(transfer.value, FILE_SCHEMA_VERSION, now)],
  };
}

/** Reads the bytes of a templates file (current or older format) into new templates. */
export async function readTemplatesFile(bytes: Uint8Array, options: ReadOptions = {}): Promise<TemplatesFileContent> {
  const now = options.now ?? new Date();
  if (bytes.byteLength > limits.fileBytes) {
    throw new TransferError("too_big", `The file is larger than ${limits.fileBytes} bytes`);
  }
  const decoded = decodeUtf8(bytes);
  if (!decoded.ok) throw refusal(decoded.text, "it is not UTF-8 text");
  const text = decoded.text.startsWith(BYTE_ORDER_MARK) ? decoded.text.slice(1) : decoded.text;

  const depth = nestingDepth(text);
  if (depth > limits.parseDepth) throw refusal(text, `it nests deeper than ${limits.parseDepth} levels`);
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw refusal(text, "it is not valid JSON");
  }
  if (!isPlainObject(value) || (value.format !== TEMPLATES_FORMAT && value.format !== LEGACY_FORMAT)) {
    throw new TransferError("not_a_templates_file", `The file is not a ${TEMPLATES_FORMAT} file`);
  }
  const newer = newerVersion(value);
  if (newer) throw newer;
  if (depth > limits.depth) {
    throw new TransferError("damaged", "The templates file is not valid", [`file: nests deeper than ${limits.depth} levels`]);
  }
  const embedded = findEmbeddedData(value);
  if (embedded.length > 0) {
    throw new TransferError("damaged", "The templates file holds something a template never does", embedded);
  }
  if (value.format === LEGACY_FORMAT) return readLegacyFile(value, now);

  if (Array.isArray(value.templates) && value.templates.length > limits.templates) {
    throw new TransferError("too_many", `The file holds ${value.templates.length} templates (at most ${limits.templates})`);
  }
  if (typeof value.checksum !== "string" || value.checksum !== (await templatesFileChecksum(value))) {
    throw new TransferError("damaged", "The checksum does not match: the file was damaged or changed", [
      "checksum: does not match the contents",
    ]);
  }
  const checked = checkAgainst(templatesFileSchema, value, "file");
  if (!checked.ok) throw new TransferError("damaged", "The templates file is not valid", checked.issues);

  const file = checked.value;
  const templates = file.templates.map((transfer, i) => {
    try {
      return transferToTemplate(transfer, file.schemaVersion, now);
    } catch (error) {
      if (!(error instanceof TransferError)) throw error;
      throw new TransferError(
        error.code,
        error.summary,
        error.issues.map((issue) => underPath(`templates[${i}]`, issue)),
      );
    }
  });
  return { kind: "tallyquill", appVersion: file.appVersion, exportedAt: file.exportedAt, templates };
}
