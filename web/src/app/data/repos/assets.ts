import type { DbClient } from "../dbClient";
import { systemClock, type Clock } from "./shared";

/** A straightened blank-cheque scan, a printed stamp or signature, a bank tile picture. */
export const assetKinds = ["cheque_scan", "stamp", "signature", "user_bank_image", "other"] as const;
export type AssetKind = (typeof assetKinds)[number];

export interface AssetRecord {
  id: string;
  kind: AssetKind;
  /** "assets/<id>.<ext>", relative to the data folder. */
  filePath: string;
  wPx: number | null;
  hPx: number | null;
}

export interface NewAsset {
  id?: string;
  kind: AssetKind;
  filePath: string;
  wPx: number | null;
  hPx: number | null;
}

export interface AssetsRepo {
  create(input: NewAsset): Promise<AssetRecord>;
  get(id: string): Promise<AssetRecord | null>;
  remove(id: string): Promise<void>;
  /** Every row, or the rows of one kind. */
  list(kind?: AssetKind): Promise<AssetRecord[]>;
}

interface AssetRow {
  id: string;
  kind: AssetKind;
  file_path: string;
  w_px: number | null;
  h_px: number | null;
}

const assetFromRow = (row: AssetRow): AssetRecord => ({
  id: row.id,
  kind: row.kind,
  filePath: row.file_path,
  wPx: row.w_px,
  hPx: row.h_px,
});

export function createAssetsRepo(db: DbClient, clock: Clock = systemClock): AssetsRepo {
  return {
    async create(input) {
      const record: AssetRecord = {
        id: input.id ?? clock.newId(),
        kind: input.kind,
        filePath: input.filePath,
        wPx: input.wPx ?? null,
        hPx: input.hPx ?? null,
      };
      await db.execute("INSERT INTO assets (id, kind, file_path, w_px, h_px) VALUES (?, ?, ?, ?, ?)", [
        record.id,
        record.kind,
        record.filePath,
        record.wPx,
        record.hPx,
      ]);
      return record;
    },
    async get(id) {
      const [row] = await db.select<AssetRow>("SELECT * FROM assets WHERE id = ?", [id]);
      return row ? assetFromRow(row) : null;
    },
    async remove(id) {
      await db.execute("DELETE FROM assets WHERE id = ?", [id]);
    },
    async list(kind) {
      const rows = kind
        ? await db.select<AssetRow>("SELECT * FROM assets WHERE kind = ?", [kind])
        : await db.select<AssetRow>("SELECT * FROM assets");
      return rows.map(assetFromRow);
    },
  };
}
