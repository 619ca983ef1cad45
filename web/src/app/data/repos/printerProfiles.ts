import type { DbClient } from "../dbClient";

export const DEFAULT_PAGE_MODE = "a4_center";
export type PageMode = typeof DEFAULT_PAGE_MODE;
export const pageModes: readonly PageMode[] = [DEFAULT_PAGE_MODE];
export const printRotations = [0, 90, 180, 270] as const;
export type PrintRotation = (typeof printRotations)[number];
export const registrationCorners = ["top_left", "top_right", "bottom_left", "bottom_right"] as const;
export type RegistrationCorner = (typeof registrationCorners)[number];

/** One printer's global offset (mm), scale (percent), quarter turn and fixed corner. */
export interface PrinterProfile {
  printerName: string;
  offsetXMm: number;
  offsetYMm: number;
  scaleX: number;
  scaleY: number;
  pageMode: PageMode;
  rotation: PrintRotation;
  registration: RegistrationCorner;
}

export interface PrinterProfilesRepo {
  list(): Promise<PrinterProfile[]>;
  get(printerName: string): Promise<PrinterProfile | null>;
  save(profile: PrinterProfile): Promise<void>;
  remove(printerName: string): Promise<void>;
}

/** There is one page mode; every stored value (older ones included) reads as it. */
export function normalisePageMode(value: unknown): PageMode {
  void value;
  return DEFAULT_PAGE_MODE;
}

interface ProfileRow {
  printer_name: string;
  offset_x_mm: number;
  offset_y_mm: number;
  scale_x: number;
  scale_y: number;
  page_mode: string;
  rotation: number;
  registration: string;
}

export function profileFromRow(row: ProfileRow): PrinterProfile {
  const rotation = printRotations.find((r) => r === row.rotation) ?? 0;
  const registration = registrationCorners.find((r) => r === row.registration) ?? "top_left";
  return {
    printerName: row.printer_name,
    offsetXMm: row.offset_x_mm,
    offsetYMm: row.offset_y_mm,
    scaleX: row.scale_x,
    scaleY: row.scale_y,
    pageMode: normalisePageMode(row.page_mode),
    rotation,
    registration,
  };
}

const SAVE =
  "INSERT INTO printer_profiles (printer_name, offset_x_mm, offset_y_mm, scale_x, scale_y, page_mode, rotation, registration) " +
  "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(printer_name) DO UPDATE SET offset_x_mm = excluded.offset_x_mm, " +
  "offset_y_mm = excluded.offset_y_mm, scale_x = excluded.scale_x, scale_y = excluded.scale_y, " +
  "page_mode = excluded.page_mode, rotation = excluded.rotation, registration = excluded.registration";

export function createPrinterProfilesRepo(db: DbClient): PrinterProfilesRepo {
  return {
    async list() {
      return (await db.select<ProfileRow>("SELECT * FROM printer_profiles ORDER BY printer_name")).map(profileFromRow);
    },
    async get(printerName) {
      const [row] = await db.select<ProfileRow>("SELECT * FROM printer_profiles WHERE printer_name = ?", [printerName]);
      return row ? profileFromRow(row) : null;
    },
    async save(p) {
      await db.execute(SAVE, [p.printerName, p.offsetXMm, p.offsetYMm, p.scaleX, p.scaleY, p.pageMode, p.rotation, p.registration]);
    },
    async remove(printerName) {
      await db.execute("DELETE FROM printer_profiles WHERE printer_name = ?", [printerName]);
    },
  };
}
