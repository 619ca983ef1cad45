/**
 * Template validation: the error every refusal of a template or snapshot carries, the messages of
 * failed rules, and the check of a whole template (schema, version, unique field ids).
 */
import type { z } from "zod";
import { templateSchema, type Template } from "./template";

export type TemplateErrorCode = "invalid" | "newer_version";

/** A template or snapshot that cannot be read; its message lists the issues, one per line. */
export class TemplateError extends Error {
  override readonly name = "TemplateError";
  readonly code: TemplateErrorCode;
  readonly summary: string;
  readonly issues: readonly string[];

  constructor(code: TemplateErrorCode, summary: string, issues: readonly string[] = []) {
    super(summary + issues.map((issue) => `\n- ${issue}`).join(""));
    this.code = code;
    this.summary = summary;
    this.issues = [...issues];
  }
}

/** The place of an issue: keys after a ".", list positions in brackets; the whole is "template". */
export function formatIssuePath(path: readonly PropertyKey[]): string {
  let text = "";
  for (const key of path) {
    if (typeof key === "number") text += `[${key}]`;
    else text += text === "" ? String(key) : `.${String(key)}`;
  }
  return text === "" ? "template" : text;
}

export function formatIssue(issue: { path: readonly PropertyKey[]; message: string }): string {
  return `${formatIssuePath(issue.path)}: ${issue.message}`;
}

const article = (name: string): string => (/^[aeiou]/i.test(name) ? "an" : "a");

const INT_FORMATS: ReadonlySet<string> = new Set(["safeint", "int32", "uint32", "int64", "uint64"]);

function expectsWholeNumber(issue: z.core.$ZodRawIssue): boolean {
  if (issue.code !== "invalid_type") return false;
  if (issue.expected === "int") return true;
  const def = (issue.inst as { _zod?: { def?: { format?: unknown } } } | undefined)?._zod?.def;
  return typeof def?.format === "string" && INT_FORMATS.has(def.format);
}

const joinValues = (values: readonly unknown[]): string => values.map((value) => String(value)).join(" | ");

/**
 * The messages of failed rules. Rules with words of their own (the colour form, the date pattern,
 * the per-type field rules) keep them: a schema's own message outranks this map.
 */
export const templateErrorMap: z.core.$ZodErrorMap = (issue) => {
  switch (issue.code) {
    case "invalid_type":
      if (issue.input === undefined) return "is required";
      if (expectsWholeNumber(issue)) return "must be a whole number";
      return `must be ${article(issue.expected)} ${issue.expected}`;
    case "too_small": {
      const n = String(issue.minimum);
      if (issue.origin === "string") return issue.minimum === 1 ? "must not be empty" : `must have at least ${n} characters`;
      if (issue.origin === "array") return `must have at least ${n} item${Number(issue.minimum) === 1 ? "" : "s"}`;
      return issue.inclusive === false ? `must be > ${n}` : `must be >= ${n}`;
    }
    case "too_big": {
      const n = String(issue.maximum);
      if (issue.origin === "string") return `must have at most ${n} characters`;
      if (issue.origin === "array") return `must have at most ${n} items`;
      return issue.inclusive === false ? `must be < ${n}` : `must be <= ${n}`;
    }
    case "invalid_value":
      if (issue.input === undefined) return "is required";
      return `must be one of ${joinValues(issue.values)}`;
    case "invalid_format":
      return "has an invalid format";
    case "invalid_union": {
      const options = (issue as { options?: unknown }).options;
      if (issue.input === undefined) return "is required";
      return Array.isArray(options) && options.length > 0 ? `must be one of ${joinValues(options)}` : undefined;
    }
    default:
      return undefined;
  }
};

/** Issue texts of a failed check, in the validator's order. */
export function issueTexts(error: z.ZodError): string[] {
  return error.issues.map(formatIssue);
}

export type TemplateValidation = { ok: true; template: Template } | { ok: false; issues: string[] };

/** Checks a template against the schema, the expected schema version and unique field ids. */
export function validateTemplate(raw: unknown, version: number): TemplateValidation {
  const parsed = templateSchema.safeParse(raw, { error: templateErrorMap });
  if (!parsed.success) return { ok: false, issues: issueTexts(parsed.error) };
  const template = parsed.data;
  const issues: string[] = [];
  const v = template.schemaVersion;
  if (v > version) issues.push(`schemaVersion: ${v} is newer than this app supports (${version})`);
  else if (v < version) issues.push(`schemaVersion: ${v} is older than ${version}; upgrade the template first`);
  const firstWithId = new Map<string, number>();
  template.fields.forEach((field, i) => {
    const j = firstWithId.get(field.id);
    if (j === undefined) firstWithId.set(field.id, i);
    else issues.push(`fields[${i}].id: duplicate of fields[${j}].id "${field.id}"`);
  });
  return issues.length > 0 ? { ok: false, issues } : { ok: true, template };
}
