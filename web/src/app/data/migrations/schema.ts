import type { DbClient } from "../dbClient";
import { recoverBatchPdfExports } from "./recoverBatchPdfExports";
import { backupAndUpgradeTemplates } from "./backupAndUpgradeTemplates";
import { resetPrinterCorrections } from "./resetPrinterCorrections";
import {
  AMOUNT_COLUMNS,
  BATCH_LIST_INDEX,
  CHEQUE_TOTALS_TABLE,
  CHEQUE_TOTALS_TRIGGERS,
  HISTORY_INDEXES,
  HISTORY_INDEX_STATEMENTS,
} from "./historyIndexes";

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

/** The `templates` columns of the first schema, in table order. */
const TEMPLATE_HEAD = `  id TEXT PRIMARY KEY,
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
  updated_at TEXT NOT NULL`;

/** The `printer_profiles` columns of the first schema, in table order. */
const PRINTER_PROFILE_HEAD = `  printer_name TEXT PRIMARY KEY,
  offset_x_mm REAL NOT NULL DEFAULT 0,
  offset_y_mm REAL NOT NULL DEFAULT 0,
  scale_x REAL NOT NULL DEFAULT 100,
  scale_y REAL NOT NULL DEFAULT 100,
  page_mode TEXT NOT NULL DEFAULT 'cheque',
  rotation INTEGER NOT NULL DEFAULT 0 CHECK (rotation IN (0, 90, 180, 270))`;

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

/** The `cheques` columns as the table was made again to take exported PDFs. */
const CHEQUE_COLUMNS_V3 = `${CHEQUE_HEAD},
  status TEXT NOT NULL CHECK (status IN ('draft','printed','reprinted','exported_pdf','void')),
  printed_at TEXT NULL,
  printer_name TEXT NULL,
  output_path TEXT NULL,
  ${CHEQUE_TAIL}`;

const TEMPLATE_COLUMNS_V4 = [
  "user_image_source_asset_id TEXT NULL",
  "user_image_crop_json TEXT NULL",
  "bank_shape TEXT NOT NULL DEFAULT 'square'",
  "bank_initials TEXT NULL",
];
const TEMPLATE_LANGUAGES = "languages TEXT NOT NULL DEFAULT 'both'";
const TEMPLATE_ARABIC_DIGITS = "arabic_digits TEXT NOT NULL DEFAULT 'arabic'";
const PRINTER_PROFILE_REGISTRATION = "registration TEXT NOT NULL DEFAULT 'top_left'";
const CHEQUE_LANGUAGE = "language TEXT NULL";
const CHEQUE_BATCH_ROW = "batch_row TEXT NULL";
const CHEQUE_SENT_AT = "sent_at TEXT NULL";
const CHEQUE_BATCH_POS = "batch_pos INTEGER NULL";

const ASSETS_TABLE = `CREATE TABLE assets (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('cheque_scan','stamp','signature','user_bank_image','other')),
  file_path TEXT NOT NULL,
  w_px INTEGER NULL,
  h_px INTEGER NULL
)`;

const PAYEES_TABLE = `CREATE TABLE payees (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  short_name TEXT NULL,
  default_memo TEXT NULL,
  last_used_at TEXT NULL
)`;

const BATCHES_TABLE = `CREATE TABLE batches (
  id TEXT PRIMARY KEY,
  template_id TEXT NOT NULL,
  source TEXT NOT NULL CHECK (source IN ('manual','excel','generator')),
  source_name TEXT NULL,
  created_at TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0
)`;

const SETTINGS_TABLE = `CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
)`;

const TEMPLATE_BACKUPS_TABLE = `CREATE TABLE IF NOT EXISTS template_backups (
  template_id TEXT NOT NULL,
  schema_version INTEGER NOT NULL,
  reason TEXT NOT NULL,
  row_json TEXT NOT NULL,
  backed_up_at TEXT NOT NULL,
  PRIMARY KEY (template_id, schema_version, reason)
)`;

const PRINT_ADJUSTMENTS_TABLE = `CREATE TABLE IF NOT EXISTS print_adjustments (
  printer_name TEXT NOT NULL,
  template_id TEXT NOT NULL,
  offset_x_mm REAL NOT NULL DEFAULT 0,
  offset_y_mm REAL NOT NULL DEFAULT 0,
  scale_x REAL NOT NULL DEFAULT 100,
  scale_y REAL NOT NULL DEFAULT 100,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (printer_name, template_id)
)`;

const PRINTER_SETUP_TABLE = `CREATE TABLE IF NOT EXISTS printer_setup (
  printer_name TEXT PRIMARY KEY,
  face TEXT NULL CHECK (face IN ('up', 'down')),
  test_printed_at TEXT NULL,
  corrections_saved_at TEXT NULL,
  updated_at TEXT NOT NULL
)`;

const PAYEES_NAME_INDEX = "CREATE UNIQUE INDEX payees_name ON payees (name)";

const CHEQUE_INDEXES = [
  "CREATE INDEX cheques_batch ON cheques (batch_id)",
  "CREATE INDEX cheques_template ON cheques (template_id)",
  "CREATE INDEX cheques_date ON cheques (cheque_date)",
];

const CREATED_INDEX = "CREATE INDEX IF NOT EXISTS cheques_created ON cheques (created_at, id)";
const STATUS_INDEX = "CREATE INDEX IF NOT EXISTS cheques_status ON cheques (status)";

const CHEQUE_HISTORY_INDEXES = [
  CREATED_INDEX,
  STATUS_INDEX,
  "CREATE INDEX IF NOT EXISTS cheques_batch_created ON cheques (batch_id, created_at, id)",
];

/** The narrow batch-led index in the order a batch's cheques are listed (see `BATCH_LIST_INDEX`). */
const BATCH_CREATED_INDEX = "CREATE INDEX IF NOT EXISTS cheques_batch_created ON cheques (batch_id, created_at, batch_pos, id)";

/**
 * The row positions of the batch cheques written before they were kept: a sheet row's and a
 * numbered plan row's instalment number is its place in the batch.
 */
const BATCH_POS_FROM_INSTALMENT =
  "UPDATE cheques SET batch_pos = json_extract(values_json, '$.instalment.n') " +
  "WHERE batch_id IS NOT NULL AND batch_pos IS NULL AND json_type(values_json, '$.instalment.n') = 'integer'";

export const migrations: readonly Migration[] = [
  {
    version: 1,
    name: "initial schema",
    statements: [
      `CREATE TABLE templates (
${TEMPLATE_HEAD}
)`,
      ASSETS_TABLE,
      PAYEES_TABLE,
      PAYEES_NAME_INDEX,
      BATCHES_TABLE,
      `CREATE TABLE cheques (
  ${CHEQUE_HEAD},
  status TEXT NOT NULL CHECK (status IN ('draft','printed','reprinted','void')),
  printed_at TEXT NULL,
  printer_name TEXT NULL,
  ${CHEQUE_TAIL}
)`,
      ...CHEQUE_INDEXES,
      `CREATE TABLE printer_profiles (
${PRINTER_PROFILE_HEAD}
)`,
      SETTINGS_TABLE,
    ],
  },
  {
    version: 2,
    name: "printer profile registration corner",
    statements: [`ALTER TABLE printer_profiles ADD COLUMN ${PRINTER_PROFILE_REGISTRATION}`],
  },
  {
    version: 3,
    name: "cheques: exported_pdf status and output path",
    statements: [
      `CREATE TABLE cheques_new (
  ${CHEQUE_COLUMNS_V3}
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
    statements: TEMPLATE_COLUMNS_V4.map((column) => `ALTER TABLE templates ADD COLUMN ${column}`),
  },
  {
    version: 5,
    name: "templates: print languages; cheques: printed language",
    statements: [
      `ALTER TABLE templates ADD COLUMN ${TEMPLATE_LANGUAGES}`,
      `ALTER TABLE cheques ADD COLUMN ${CHEQUE_LANGUAGE}`,
    ],
  },
  {
    version: 6,
    name: "templates: Arabic digit style",
    statements: [`ALTER TABLE templates ADD COLUMN ${TEMPLATE_ARABIC_DIGITS}`],
  },
  {
    version: 7,
    name: "cheques: history indexes; recover batch PDF exports",
    statements: CHEQUE_HISTORY_INDEXES,
    run: (db) => recoverBatchPdfExports(db),
  },
  {
    version: 8,
    name: "templates: backup, then languages per field (template schema v5)",
    statements: [
      TEMPLATE_BACKUPS_TABLE,
    ],
    run: (db, at) => backupAndUpgradeTemplates(db, at),
  },
  {
    version: 9,
    name: "print adjustments per printer and template",
    statements: [PRINT_ADJUSTMENTS_TABLE],
  },
  {
    version: 10,
    name: "printer setup; the centred A4 page; printer corrections reset",
    statements: [PRINTER_SETUP_TABLE],
    run: (db, at) => resetPrinterCorrections(db, at),
  },
  {
    version: 11,
    name: "cheques: the batch row each was made for, and when a draft was sent",
    statements: [
      // The row's identity in its batch, so a batch read again finds the cheques of its rows.
      `ALTER TABLE cheques ADD COLUMN ${CHEQUE_BATCH_ROW}`,
      // Set while a batch draft is at the printer awaiting the user's word; cleared when it is
      // answered. A draft that was never sent is not worth keeping past the page's life.
      `ALTER TABLE cheques ADD COLUMN ${CHEQUE_SENT_AT}`,
    ],
  },
  {
    version: 12,
    name: "cheques: amount text, history indexes and exact totals",
    statements: HISTORY_INDEX_STATEMENTS,
  },
  {
    version: 13,
    name: "cheques: the row position of each batch cheque, batches listed in row order",
    statements: [
      `ALTER TABLE cheques ADD COLUMN ${CHEQUE_BATCH_POS}`,
      BATCH_POS_FROM_INSTALMENT,
      "DROP INDEX IF EXISTS cheques_batch_created",
      BATCH_CREATED_INDEX,
      "DROP INDEX IF EXISTS cheques_batch_list",
      BATCH_LIST_INDEX,
    ],
  },
];

/** The schema the migrations up to `version` build, made directly. */
export interface FreshSchema {
  version: number;
  statements: readonly string[];
}

const columnList = (columns: readonly string[]) => columns.join(",\n  ");

/**
 * A new database is made from this rather than by running every migration: fewer statements, and
 * none that copies or alters a table just made. A test builds a database both ways and compares
 * them, so this cannot drift from the migrations; a migration added after `version` still runs on
 * top of it, so forgetting to bring it forward costs time, never correctness.
 */
export const FRESH_SCHEMA: FreshSchema = {
  version: 13,
  statements: [
    `CREATE TABLE templates (
  ${columnList([TEMPLATE_HEAD, ...TEMPLATE_COLUMNS_V4, TEMPLATE_LANGUAGES, TEMPLATE_ARABIC_DIGITS])}
)`,
    ASSETS_TABLE,
    PAYEES_TABLE,
    PAYEES_NAME_INDEX,
    BATCHES_TABLE,
    `CREATE TABLE printer_profiles (
  ${columnList([PRINTER_PROFILE_HEAD, PRINTER_PROFILE_REGISTRATION])}
)`,
    SETTINGS_TABLE,
    `CREATE TABLE cheques (
  ${columnList([CHEQUE_COLUMNS_V3, CHEQUE_LANGUAGE, CHEQUE_BATCH_ROW, CHEQUE_SENT_AT, ...AMOUNT_COLUMNS, CHEQUE_BATCH_POS])}
)`,
    ...CHEQUE_INDEXES,
    CREATED_INDEX,
    STATUS_INDEX,
    BATCH_CREATED_INDEX,
    TEMPLATE_BACKUPS_TABLE,
    PRINT_ADJUSTMENTS_TABLE,
    PRINTER_SETUP_TABLE,
    ...HISTORY_INDEXES,
    CHEQUE_TOTALS_TABLE,
    ...CHEQUE_TOTALS_TRIGGERS,
  ],
};
