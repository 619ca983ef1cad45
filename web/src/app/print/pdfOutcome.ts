/**
 * Saving the cheque as a PDF is two steps that fail apart: writing the file, then recording it in
 * the history. A file written and not recorded is still on disk, and the user must be told where.
 */
export type PdfOutcome =
  | { kind: "cancelled" }
  | { kind: "saved"; path: string }
  | { kind: "notRecorded"; path: string; error: unknown };

/** A failure to write the file passes on (nothing was saved); one to record it is an outcome. */
export async function savePdfThenRecord(save: () => Promise<string | null>, record: (path: string) => Promise<void>): Promise<PdfOutcome> {
  const path = await save();
  if (path === null) return { kind: "cancelled" };
  try {
    await record(path);
  } catch (error) {
    return { kind: "notRecorded", path, error };
  }
  return { kind: "saved", path };
}
