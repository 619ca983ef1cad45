import type { DbClient } from "../dbClient";
import { systemClock, type Clock } from "./shared";

/** One printer's correction for one template: offsets in mm, scales in percent. */
export interface PrintAdjustment {
  offsetXMm: number;
  offsetYMm: number;
  scaleX: number;
  scaleY: number;
}

export interface PrintAdjustmentsRepo {
  get(printerName: string, templateId: string): Promise<PrintAdjustment | null>;
  /** Template id → adjustment, over every stored adjustment of the printer. */
  forPrinter(printerName: string): Promise<Record<string, PrintAdjustment>>;
  save(printerName: string, templateId: string, adjustment: PrintAdjustment, at?: string): Promise<void>;
  remove(printerName: string, templateId: string): Promise<void>;
}

interface AdjustmentRow {
  template_id: string;
  offset_x_mm: number;
  offset_y_mm: number;
  scale_x: number;
  scale_y: number;
}

const adjustmentFromRow = (row: AdjustmentRow): PrintAdjustment => ({
  offsetXMm: row.offset_x_mm,
  offsetYMm: row.offset_y_mm,
  scaleX: row.scale_x,
  scaleY: row.scale_y,
});

const SAVE =
  "INSERT INTO print_adjustments (printer_name, template_id, offset_x_mm, offset_y_mm, scale_x, scale_y, updated_at) " +
  "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(printer_name, template_id) DO UPDATE SET offset_x_mm = excluded.offset_x_mm, " +
  "offset_y_mm = excluded.offset_y_mm, scale_x = excluded.scale_x, scale_y = excluded.scale_y, updated_at = excluded.updated_at";

export function createPrintAdjustmentsRepo(db: DbClient, clock: Clock = systemClock): PrintAdjustmentsRepo {
  return {
    async get(printerName, templateId) {
      const [row] = await db.select<AdjustmentRow>(
        "SELECT * FROM print_adjustments WHERE printer_name = ? AND template_id = ?",
        [printerName, templateId],
      );
      return row ? adjustmentFromRow(row) : null;
    },
    async forPrinter(printerName) {
      const rows = await db.select<AdjustmentRow>("SELECT * FROM print_adjustments WHERE printer_name = ?", [printerName]);
      const out: Record<string, PrintAdjustment> = {};
      for (const row of rows) {
        Object.defineProperty(out, row.template_id, {
          value: adjustmentFromRow(row),
          enumerable: true,
          writable: true,
          configurable: true,
        });
      }
      return out;
    },
    async save(printerName, templateId, a, at = clock.nowIso()) {
      await db.execute(SAVE, [printerName, templateId, a.offsetXMm, a.offsetYMm, a.scaleX, a.scaleY, at]);
    },
    async remove(printerName, templateId) {
      await db.execute("DELETE FROM print_adjustments WHERE printer_name = ? AND template_id = ?", [printerName, templateId]);
    },
  };
}
