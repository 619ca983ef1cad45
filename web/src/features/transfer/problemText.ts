import type { ReadErrorCode, WriteErrorCode } from "./transferError";

// Keys are camel case: a key ending in "_many" would read as a plural form to the translator.
const camelCase = (code: string): string => code.replace(/_([a-z])/g, (_match, letter: string) => letter.toUpperCase());

/** The key (namespace "transfer") of what the import screen says about a file it could not take. */
export function fileProblemKey(problem: ReadErrorCode | "unreadable"): string {
  return `fileProblems.${camelCase(problem)}`;
}

/** The key (namespace "transfer") of what the export screen says about a refused export. */
export function exportProblemKey(code: WriteErrorCode): string {
  return `exportProblems.${camelCase(code)}`;
}
