/**
 * The statements that keep the history's reads small at any size. A cheque row carries its frozen
 * template, several kilobytes that spill into overflow pages, and every column after it (status,
 * amount, payee, dates) can only be reached by walking those pages. So the history reads its lists
 * and filters from indexes that hold every column it filters on, and its unfiltered totals from a
 * table of counts and sums that triggers keep in the same statement as the rows they count: it can
 * never disagree with them, whatever stops the program.
 */

/** Whole minor units of an amount, exactly as every total counts them. */
const minorOf = (row: "NEW" | "OLD") => `CAST(ROUND(${row}.amount * 100) AS INTEGER)`;

/** Totals are kept in two parts (whole billions of minor units and the rest), so no sum overflows. */
export const TOTALS_PART = 1_000_000_000;

const addRow = `INSERT INTO cheque_totals (single, batch_id, status, n, minor_hi, minor_lo)
    VALUES (NEW.batch_id IS NULL, COALESCE(NEW.batch_id, ''), NEW.status, 1,
      ${minorOf("NEW")} / ${TOTALS_PART}, ${minorOf("NEW")} % ${TOTALS_PART})
    ON CONFLICT (single, batch_id, status) DO UPDATE SET
      n = n + 1, minor_hi = minor_hi + excluded.minor_hi, minor_lo = minor_lo + excluded.minor_lo;`;

const removeRow = `UPDATE cheque_totals SET n = n - 1,
      minor_hi = minor_hi - ${minorOf("OLD")} / ${TOTALS_PART}, minor_lo = minor_lo - ${minorOf("OLD")} % ${TOTALS_PART}
    WHERE single = (OLD.batch_id IS NULL) AND batch_id = COALESCE(OLD.batch_id, '') AND status = OLD.status;`;

/** The columns every history filter reads, after the ones an index is ordered by. */
const FILTER_COLUMNS =
  "status, amount, amount_minor, amount_text, payee, cheque_date, template_id, language, printed_at, output_path";

/**
 * The amount as the search reads it and as the totals count it, computed by SQLite from the stored
 * amount: nothing writes them, so they cannot differ from it. (Only functions SQLite trusts in a
 * schema may compute them: the JSON functions are not among them before 3.45.)
 */
export const AMOUNT_COLUMNS = [
  "amount_text TEXT GENERATED ALWAYS AS (printf('%.2f', amount)) VIRTUAL",
  "amount_minor INTEGER GENERATED ALWAYS AS (CAST(ROUND(amount * 100) AS INTEGER)) VIRTUAL",
] as const;

/** The batch-led list index, in the order its cheques are listed. */
const batchListIndex = (order: string) => `CREATE INDEX IF NOT EXISTS cheques_batch_list ON cheques (batch_id, ${order}, ${FILTER_COLUMNS})`;

/**
 * A batch's cheques are listed by time, then by their row's position in the batch: a part of a
 * batch is written in one statement, its cheques all in one millisecond.
 */
export const BATCH_LIST_INDEX = batchListIndex("created_at, batch_pos, id");

const historyIndexes = (batchList: string): readonly string[] => [
  `CREATE INDEX IF NOT EXISTS cheques_list ON cheques (created_at, id, batch_id, ${FILTER_COLUMNS})`,
  batchList,
  // The search alone walks only the two texts it reads, in creation order.
  "CREATE INDEX IF NOT EXISTS cheques_search ON cheques (created_at, id, amount_text, payee)",
  "CREATE INDEX IF NOT EXISTS cheques_template_created ON cheques (template_id, created_at, id)",
];

export const HISTORY_INDEXES: readonly string[] = historyIndexes(BATCH_LIST_INDEX);

export const CHEQUE_TOTALS_TABLE = `CREATE TABLE IF NOT EXISTS cheque_totals (
  single INTEGER NOT NULL,
  batch_id TEXT NOT NULL,
  status TEXT NOT NULL,
  n INTEGER NOT NULL,
  minor_hi INTEGER NOT NULL,
  minor_lo INTEGER NOT NULL,
  PRIMARY KEY (single, batch_id, status)
) WITHOUT ROWID`;

/** The totals of the rows already there, counted once when the table is made. */
const COUNT_EXISTING_ROWS = `INSERT INTO cheque_totals (single, batch_id, status, n, minor_hi, minor_lo)
SELECT batch_id IS NULL, COALESCE(batch_id, ''), status, COUNT(*),
  SUM(amount_minor / ${TOTALS_PART}), SUM(amount_minor % ${TOTALS_PART})
FROM cheques INDEXED BY cheques_batch_list GROUP BY batch_id IS NULL, COALESCE(batch_id, ''), status`;

export const CHEQUE_TOTALS_TRIGGERS: readonly string[] = [
  `CREATE TRIGGER IF NOT EXISTS cheques_totals_insert AFTER INSERT ON cheques BEGIN
    ${addRow}
  END`,
  `CREATE TRIGGER IF NOT EXISTS cheques_totals_delete AFTER DELETE ON cheques BEGIN
    ${removeRow}
  END`,
  `CREATE TRIGGER IF NOT EXISTS cheques_totals_update AFTER UPDATE OF batch_id, status, amount ON cheques BEGIN
    ${removeRow}
    ${addRow}
  END`,
];

export const HISTORY_INDEX_STATEMENTS: readonly string[] = [
  ...AMOUNT_COLUMNS.map((column) => `ALTER TABLE cheques ADD COLUMN ${column}`),
  // As the history indexes stood before the cheques knew their row positions.
  ...historyIndexes(batchListIndex("created_at, id")),
  CHEQUE_TOTALS_TABLE,
  "DELETE FROM cheque_totals",
  COUNT_EXISTING_ROWS,
  ...CHEQUE_TOTALS_TRIGGERS,
];
