import type { DbClient } from "../dbClient";
import { recoverBatchPdfExports } from "./recoverBatchPdfExports";
import { backupAndUpgradeTemplates } from "./backupAndUpgradeTemplates";
import { resetPrinterCorrections } from "./resetPrinterCorrections";
import { HISTORY_INDEX_STATEMENTS } from "./historyIndexes";

export interface Migration {
  version: number;
  name: string;
  /** Run in order, one statement each. */
  statements: readonly string[];
  /**
   * A data repair or conversion run after the statements; `at` is the time the migration runs. A
   * new database, made whole in one transaction, skips it: tables made there hold nothing to repair.
   */
  run?: (db: DbClient, at: string) => Promise<unknown>;
}

/** The `cheques` columns from the first schema up to `printer_name`, in table order. */
const CHEQUE_HEAD = `id TEXT PRIMARY KEY,
  batch_id TEXT NULL,
  template_id TEXT NOT NULL,
  template_snapshot_json TEXT NOT NULL,
  values_json TEXT NOT NULL,
  serial_no TEXT NULL`;

const CHEQUE_TAIL = `payee TEXT NOT NULL DEFAULT '',
  amount REAL NOT NULL DEFAULT 0,
  cheque_date TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL`;

const CHEQUE_INDEXES = [
  "CREATE INDEX cheques_batch ON cheques (batch_id)",
  "CREATE INDEX cheques_template ON cheques (template_id)",
  "CREATE INDEX cheques_date ON cheques (cheque_date)",
];

export const migrations: readonly Migration[] = [
  {
    version: 1,
    name: "initial schema",
    statements: [
      `CREATE TABLE templates (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  bank_name TEXT NOT NULL DEFAULT '',
  bank_color TEXT NOT NULL DEFAULT '#6b7280',
  user_image_asset_id TEXT NULL,
  width_mm REAL NOT NULL,
  height_mm REAL NOT NULL,
  background_asset_id TEXT NULL,
  keep_clear_json TEXT NOT NULL DEFAULT '[]',
  fields_json TEXT NOT NULL DEFAULT '[]',
  schema_version INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
)`,
      `CREATE TABLE assets (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('cheque_scan','stamp','signature','user_bank_image','other')),
  file_path TEXT NOT NULL,
  w_px INTEGER NULL,
  h_px INTEGER NULL
)`,
      `CREATE TABLE payees (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  short_name TEXT NULL,
  default_memo TEXT NULL,
  last_used_at TEXT NULL
)`,
      "CREATE UNIQUE INDEX payees_name ON payees (name)",
      `CREATE TABLE batches (
  id TEXT PRIMARY KEY,
  template_id TEXT NOT NULL,
  source TEXT NOT NULL CHECK (source IN ('manual','excel','generator')),
  source_name TEXT NULL,
  created_at TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0
)`,
      `CREATE TABLE cheques (
  ${CHEQUE_HEAD},
  status TEXT NOT NULL CHECK (status IN ('draft','printed','reprinted','void')),
  printed_at TEXT NULL,
  printer_name TEXT NULL,
  ${CHEQUE_TAIL}
)`,
      ...CHEQUE_INDEXES,
      `CREATE TABLE printer_profiles (
  printer_name TEXT PRIMARY KEY,
  offset_x_mm REAL NOT NULL DEFAULT 0,
  offset_y_mm REAL NOT NULL DEFAULT 0,
  scale_x REAL NOT NULL DEFAULT 100,
  scale_y REAL NOT NULL DEFAULT 100,
  page_mode TEXT NOT NULL DEFAULT 'cheque',
  rotation INTEGER NOT NULL DEFAULT 0 CHECK (rotation IN (0, 90, 180, 270))
)`,
      `CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
)`,
    ],
  },
  {
    version: 2,
    name: "printer profile registration corner",
    statements: ["ALTER TABLE printer_profiles ADD COLUMN registration TEXT NOT NULL DEFAULT 'top_left'"],
  },
  {
    version: 3,
    name: "cheques: exported_pdf status and output path",
    statements: [
      `CREATE TABLE cheques_new (
  ${CHEQUE_HEAD},
  status TEXT NOT NULL CHECK (status IN ('draft','printed','reprinted','exported_pdf','void')),
  printed_at TEXT NULL,
  printer_name TEXT NULL,
  output_path TEXT NULL,
  ${CHEQUE_TAIL}
)`,
      `INSERT INTO cheques_new (id, batch_id, template_id, template_snapshot_json, values_json, serial_no, status,
  printed_at, printer_name, output_path, payee, amount, cheque_date, created_at)
SELECT id, batch_id, template_id, template_snapshot_json, values_json, serial_no, status,
  printed_at, printer_name, NULL, payee, amount, cheque_date, created_at FROM cheques`,
      "DROP TABLE cheques",
      "ALTER TABLE cheques_new RENAME TO cheques",
      ...CHEQUE_INDEXES,
    ],
  },
  {
    version: 4,
    name: "templates: bank tile settings and image crop",
    statements: [
      "ALTER TABLE templates ADD COLUMN user_image_source_asset_id TEXT NULL",
      "ALTER TABLE templates ADD COLUMN user_image_crop_json TEXT NULL",
      "ALTER TABLE templates ADD COLUMN bank_shape TEXT NOT NULL DEFAULT 'square'",
      "ALTER TABLE templates ADD COLUMN bank_initials TEXT NULL",
    ],
  },
  {
    version: 5,
    name: "templates: print languages; cheques: printed language",
    statements: [
      "ALTER TABLE templates ADD COLUMN languages TEXT NOT NULL DEFAULT 'both'",
      "ALTER TABLE cheques ADD COLUMN language TEXT NULL",
    ],
  },
  {
    version: 6,
    name: "templates: Arabic digit style",
    statements: ["ALTER TABLE templates ADD COLUMN arabic_digits TEXT NOT NULL DEFAULT 'arabic'"],
  },
  {
    version: 7,
    name: "cheques: history indexes; recover batch PDF exports",
    statements: [
      "CREATE INDEX IF NOT EXISTS cheques_created ON cheques (created_at, id)",
      "CREATE INDEX IF NOT EXISTS cheques_status ON cheques (status)",
      "CREATE INDEX IF NOT EXISTS cheques_batch_created ON cheques (batch_id, created_at, id)",
    ],
    run: (db) => recoverBatchPdfExports(db),
  },
  {
    version: 8,
    name: "templates: backup, then languages per field (template schema v5)",
    statements: [
      `CREATE TABLE IF NOT EXISTS template_backups (
  template_id TEXT NOT NULL,
  schema_version INTEGER NOT NULL,
  reason TEXT NOT NULL,
  row_json TEXT NOT NULL,
  backed_up_at TEXT NOT NULL,
  PRIMARY KEY (template_id, schema_version, reason)
)`,
    ],
    run: (db, at) => backupAndUpgradeTemplates(db, at),
  },
  {
    version: 9,
    name: "print adjustments per printer and template",
    statements: [
      `CREATE TABLE IF NOT EXISTS print_adjustments (
  printer_name TEXT NOT NULL,
  template_id TEXT NOT NULL,
  offset_x_mm REAL NOT NULL DEFAULT 0,
  offset_y_mm REAL NOT NULL DEFAULT 0,
  scale_x REAL NOT NULL DEFAULT 100,
  scale_y REAL NOT NULL DEFAULT 100,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (printer_name, template_id)
)`,
    ],
  },
  {
    version: 10,
    name: "printer setup; the centred A4 page; printer corrections reset",
    statements: [
      `CREATE TABLE IF NOT EXISTS printer_setup (
  printer_name TEXT PRIMARY KEY,
  face TEXT NULL CHECK (face IN ('up', 'down')),
  test_printed_at TEXT NULL,
  corrections_saved_at TEXT NULL,
  updated_at TEXT NOT NULL
)`,
    ],
    run: (db, at) => resetPrinterCorrections(db, at),
  },
  {
    version: 11,
    name: "cheques: the batch row each was made for, and when a draft was sent",
    statements: [
      // The row's identity in its batch, so a batch read again finds the cheques of its rows.
      "ALTER TABLE cheques ADD COLUMN batch_row TEXT NULL",
      // Set while a batch draft is at the printer awaiting the user's word; cleared when it is
      // answered. A draft that was never sent is not worth keeping past the page's life.
      "ALTER TABLE cheques ADD COLUMN sent_at TEXT NULL",
    ],
  },
  {
    version: 12,
    name: "cheques: amount text, history indexes and exact totals",
    statements: HISTORY_INDEX_STATEMENTS,
  },
];
