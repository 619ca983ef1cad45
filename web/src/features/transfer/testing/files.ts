// Files for the tests: written by the program itself, or changed after writing and summed again.
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Template } from "@/app/model/template";
import { templatesFileChecksum } from "../checksum";
import { readTemplatesFile } from "../readFile";
import { TransferError } from "../transferError";
import { writeTemplatesFile } from "../writeFile";

export const WRITTEN_AT = new Date("2026-03-01T09:15:00.000Z");
export const IMPORTED_AT = new Date("2026-03-02T10:00:00.000Z");

export const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

export function writtenFile(templates: readonly Template[] = [sampleTemplate()]): Promise<string> {
  return writeTemplatesFile(templates, { appVersion: "0.2.2", now: WRITTEN_AT });
}

/**
 * A written file's object, to change before `summed` writes it back with a matching checksum.
 * Tests reach into it freely, so its members are left untyped.
 */
export async function writtenObject(templates?: readonly Template[]): Promise<Record<string, any>> {
  return JSON.parse(await writtenFile(templates)) as Record<string, any>;
}

export async function summed(file: Record<string, unknown>): Promise<string> {
  return JSON.stringify({ ...file, checksum: await templatesFileChecksum(file) });
}

/** The `TransferError` a piece of work ends in; fails the test when it succeeds or fails otherwise. */
export async function transferFailure(work: Promise<unknown>): Promise<TransferError> {
  const outcome = await work.then(
    () => new Error("the work succeeded"),
    (error: unknown) => error,
  );
  if (outcome instanceof TransferError) return outcome;
  throw outcome;
}

/** The refusal of reading `bytes`. */
export function refusalOf(bytes: Uint8Array): Promise<TransferError> {
  return transferFailure(readTemplatesFile(bytes, { now: IMPORTED_AT }));
}
