import type { DbClient } from "../dbClient";
import { systemClock, type Clock } from "./shared";

export type PrinterFace = "up" | "down";

/** Which side of the sheet a printer prints on, and when its test and corrections were done. */
export interface PrinterSetup {
  printerName: string;
  face: PrinterFace | null;
  testPrintedAt: string | null;
  correctionsSavedAt: string | null;
}

/** A printer with no stored row. */
export function emptyPrinterSetup(printerName: string): PrinterSetup {
  return { printerName, face: null, testPrintedAt: null, correctionsSavedAt: null };
}

export interface PrinterSetupRepo {
  get(printerName: string): Promise<PrinterSetup | null>;
  list(): Promise<PrinterSetup[]>;
  setFace(printerName: string, face: PrinterFace, at?: string): Promise<void>;
  markTestPrinted(printerName: string, at?: string): Promise<void>;
  markCorrectionsSaved(printerName: string, at?: string): Promise<void>;
}

interface SetupRow {
  printer_name: string;
  face: string | null;
  test_printed_at: string | null;
  corrections_saved_at: string | null;
}

const setupFromRow = (row: SetupRow): PrinterSetup => ({
  printerName: row.printer_name,
  face: row.face === "up" || row.face === "down" ? row.face : null,
  testPrintedAt: row.test_printed_at,
  correctionsSavedAt: row.corrections_saved_at,
});

type SetupColumn = "face" | "test_printed_at" | "corrections_saved_at";

/** Writes one column; the other columns of an existing row stay as they are. */
function upsertColumn(db: DbClient, column: SetupColumn, printerName: string, value: string, at: string) {
  return db.execute(
    `INSERT INTO printer_setup (printer_name, ${column}, updated_at) VALUES (?, ?, ?) ` +
      `ON CONFLICT(printer_name) DO UPDATE SET ${column} = excluded.${column}, updated_at = excluded.updated_at`,
    [printerName, value, at],
  );
}

export function createPrinterSetupRepo(db: DbClient, clock: Clock = systemClock): PrinterSetupRepo {
  return {
    async get(printerName) {
      const [row] = await db.select<SetupRow>("SELECT * FROM printer_setup WHERE printer_name = ?", [printerName]);
      return row ? setupFromRow(row) : null;
    },
    async list() {
      return (await db.select<SetupRow>("SELECT * FROM printer_setup ORDER BY printer_name")).map(setupFromRow);
    },
    async setFace(printerName, face, at = clock.nowIso()) {
      await upsertColumn(db, "face", printerName, face, at);
    },
    async markTestPrinted(printerName, at = clock.nowIso()) {
      await upsertColumn(db, "test_printed_at", printerName, at, at);
    },
    async markCorrectionsSaved(printerName, at = clock.nowIso()) {
      await upsertColumn(db, "corrections_saved_at", printerName, at, at);
    },
  };
}
