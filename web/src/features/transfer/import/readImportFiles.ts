import { readTemplatesFile } from "../readFile";
import { TransferError, type ReadErrorCode } from "../transferError";
import type { ImportCandidate } from "./plan";

/** A file the user picked: its bytes, or why they were not read. `name` is the last part of the path. */
export type PickedFile =
  | { name: string; bytes: Uint8Array }
  | { name: string; tooBig: true }
  | { name: string; unreadable: true };

export type ImportProblem = ReadErrorCode | "unreadable";

export interface ImportFile {
  name: string;
  problem: ImportProblem | null;
  /** The older single-template format, which has no checksum. */
  legacy: boolean;
  candidates: ImportCandidate[];
}

const WRITE_ONLY_CODES: ReadonlySet<string> = new Set(["nothing_to_export", "cannot_export"]);

function problemOf(error: unknown): ImportProblem {
  if (error instanceof TransferError) {
    return WRITE_ONLY_CODES.has(error.code) ? "unreadable" : (error.code as ReadErrorCode);
  }
  console.warn("transfer: a picked file could not be read", error);
  return "unreadable";
}

/** Each picked file read on its own: one that cannot be read never stops the others. */
export async function readImportFiles(
  files: readonly PickedFile[],
  now: Date,
  read: typeof readTemplatesFile = readTemplatesFile,
): Promise<ImportFile[]> {
  const out: ImportFile[] = [];
  for (const [fileIndex, file] of files.entries()) {
    const refused = (problem: ImportProblem): ImportFile => ({ name: file.name, problem, legacy: false, candidates: [] });
    if ("tooBig" in file) {
      out.push(refused("too_big"));
      continue;
    }
    if ("unreadable" in file) {
      out.push(refused("unreadable"));
      continue;
    }
    try {
      const content = await read(file.bytes, { now });
      out.push({
        name: file.name,
        problem: null,
        legacy: content.kind === "cheque",
        candidates: content.templates.map((template, index) => ({ ...template, key: `${fileIndex}:${index}` })),
      });
    } catch (error) {
      out.push(refused(problemOf(error)));
    }
  }
  return out;
}
