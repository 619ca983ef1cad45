import type { DbClient } from "../dbClient";

export const CORRECTIONS_RESET_KEY = "print.correctionsReset";

const HAS_CORRECTIONS = "offset_x_mm != 0 OR offset_y_mm != 0 OR scale_x != 100 OR scale_y != 100";

/**
 * The printed page moved to a centred A4 sheet, so corrections measured for the old placement no
 * longer apply: they are reset, and a database already in use records a notice naming the
 * printers that had them. Answers those printers' names.
 */
export async function resetPrinterCorrections(db: DbClient, at: string = new Date().toISOString()): Promise<string[]> {
  const printers = (
    await db.select<{ printer_name: string }>(
      `SELECT printer_name FROM printer_profiles WHERE ${HAS_CORRECTIONS}
UNION SELECT printer_name FROM print_adjustments WHERE ${HAS_CORRECTIONS}
ORDER BY printer_name`,
    )
  ).map((row) => row.printer_name);

  const [count] = await db.select<{ n: number }>(
    `SELECT (SELECT COUNT(*) FROM templates) + (SELECT COUNT(*) FROM cheques)
  + (SELECT COUNT(*) FROM printer_profiles) + (SELECT COUNT(*) FROM print_adjustments) AS n`,
  );
  if (Number(count?.n ?? 0) > 0) {
    await db.execute("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)", [
      CORRECTIONS_RESET_KEY,
      JSON.stringify({ at, printers, dismissedAt: null }),
    ]);
  }

  await db.execute(
    "UPDATE printer_profiles SET page_mode = 'a4_center', offset_x_mm = 0, offset_y_mm = 0, scale_x = 100, scale_y = 100",
  );
  await db.execute("UPDATE print_adjustments SET offset_x_mm = 0, offset_y_mm = 0, scale_x = 100, scale_y = 100");
  return printers;
}
