import { ISSUES_SHOWN } from "./limits";
import { errorText } from "@/app/model/errorText";

/** Codes of refusals while writing a file. */
export const writeErrorCodes = ["nothing_to_export", "too_many", "cannot_export"] as const;
/** Codes of refusals while reading a file. */
export const readErrorCodes = ["not_a_templates_file", "damaged", "too_big", "newer_version", "too_many"] as const;

export type WriteErrorCode = (typeof writeErrorCodes)[number];
export type ReadErrorCode = (typeof readErrorCodes)[number];
export type TransferErrorCode = WriteErrorCode | ReadErrorCode;

/** A template an export left out, with the reasons it could not go into the file. */
export interface LeftOutTemplate {
  id: string;
  name: string;
  issues: readonly string[];
}

/**
 * The refusal of writing or reading a templates file. `summary` is the one-line reason; `issues`
 * say where (a path, ": " and the problem); `leftOut` lists the templates an export had to leave out.
 */
export class TransferError extends Error {
  override readonly name = "TransferError";
  readonly code: TransferErrorCode;
  readonly summary: string;
  readonly issues: readonly string[];
  readonly leftOut: readonly LeftOutTemplate[];

  constructor(code: TransferErrorCode, summary: string, issues: readonly string[] = [], leftOut: readonly LeftOutTemplate[] = []) {
    super(issues.length === 0 ? summary : `${summary}\n- ${issues.slice(0, ISSUES_SHOWN).join("\n- ")}`);
    this.code = code;
    this.summary = summary;
    this.issues = [...issues];
    this.leftOut = leftOut.map((entry) => ({ ...entry, issues: [...entry.issues] }));
  }
}

/** The issues of a failure as texts: its own issues, or its message when it has none. */
export function failureIssues(error: unknown): string[] {
  if (error instanceof TransferError && error.issues.length > 0) return [...error.issues];
  return [errorText(error)];
}
