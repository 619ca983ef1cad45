/**
 * Writing templates files. A file is only ever handed out after it has been read back exactly as
 * an import would read it, so a file this program writes always imports again.
 */
import type { Template } from "@/app/model/template";
import { APP_VERSION } from "@/app/start/constants";
import { cleanText } from "./cleanText";
import { templatesFileChecksum } from "./checksum";
import { templateToTransfer } from "./convert";
import { FILE_SCHEMA_VERSION, TEMPLATES_FORMAT, transferLimits as limits } from "./limits";
import { readTemplatesFile } from "./readFile";
import { failureIssues, TransferError, type LeftOutTemplate } from "./transferError";

export interface WriteOptions {
  /** The running version of the program; `APP_VERSION` when not given. */
  appVersion?: string;
  /** The time of writing; the current time when not given. */
  now?: Date;
}

/** A written file: its text, how many templates it holds, and the ones left out. */
export interface ExportResult {
  text: string;
  count: number;
  leftOut: LeftOutTemplate[];
}

function checkCount(count: number): void {
  if (count > limits.templates) {
    throw new TransferError("too_many", `A file holds at most ${limits.templates} templates (${count} given)`);
  }
}

/** The text of a templates file holding `templates`, in their order; refused when it would not import again. */
export async function writeTemplatesFile(templates: readonly Template[], options: WriteOptions = {}): Promise<string> {
  if (templates.length === 0) throw new TransferError("nothing_to_export", "There is no template to export");
  checkCount(templates.length);
  const now = options.now ?? new Date();
  const file = {
    format: TEMPLATES_FORMAT,
    schemaVersion: FILE_SCHEMA_VERSION,
    appVersion: options.appVersion ?? APP_VERSION,
    exportedAt: now.toISOString(),
    templates: templates.map(templateToTransfer),
  };
  const checksum = await templatesFileChecksum(file);
  const text = `${JSON.stringify({ ...file, checksum }, null, 2)}\n`;
  try {
    await readTemplatesFile(new TextEncoder().encode(text), { now });
  } catch (error) {
    throw new TransferError("cannot_export", "The file would not import again", failureIssues(error));
  }
  return text;
}

const FIRST_TEMPLATE = "templates[0]";

/** A template written alone is the file's first; its issues name its place in the whole export. */
function atIndex(issue: string, index: number): string {
  return issue.startsWith(FIRST_TEMPLATE) ? `templates[${index}]${issue.slice(FIRST_TEMPLATE.length)}` : issue;
}

/**
 * A file of every template that can travel, in the given order. A template that would not import
 * again is left out (with its reasons) and the rest are written; only when none is left is the
 * export refused.
 */
export async function exportTemplates(templates: readonly Template[], options: WriteOptions = {}): Promise<ExportResult> {
  checkCount(templates.length);
  const fixed = { ...options, now: options.now ?? new Date() };
  const kept: Template[] = [];
  const leftOut: LeftOutTemplate[] = [];
  for (const [index, template] of templates.entries()) {
    try {
      await writeTemplatesFile([template], fixed);
      kept.push(template);
    } catch (error) {
      if (!(error instanceof TransferError) || error.code !== "cannot_export") throw error;
      leftOut.push({ id: template.id, name: cleanText(template.name), issues: error.issues.map((issue) => atIndex(issue, index)) });
    }
  }
  if (kept.length === 0 && leftOut.length > 0) {
    throw new TransferError(
      "cannot_export",
      "No template could be put in the file",
      leftOut.flatMap((entry) => entry.issues),
      leftOut,
    );
  }
  const text = await writeTemplatesFile(kept, fixed);
  return { text, count: kept.length, leftOut };
}
