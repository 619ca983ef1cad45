import {
  chequeValuesSchema,
  snapshotSchema,
  type ChequeSnapshot,
  type ChequeStatus,
  type ChequeValues,
} from "../../model/cheque";
import type { DbClient, SqlParam, SqlRow } from "../dbClient";
import { chequeFromRow, type ChequeRecord, type PrintedLanguage } from "./chequeRow";
import { chunks, containsPattern, parseJson, placeholders, readRows, storedAmount, systemClock, textOrNull, type Clock } from "./shared";

export type { ChequeRecord, PrintedLanguage };

export interface NewCheque {
  id?: string;
  batchId?: string | null;
  templateId: string;
  snapshot: ChequeSnapshot;
  values: ChequeValues;
  serialNo?: string | null;
  status: ChequeStatus;
  printedAt?: string | null;
  printerName?: string | null;
  outputPath?: string | null;
  language?: PrintedLanguage | null;
  /** The origin of the batch row the cheque is made for. */
  batchRow?: string | null;
  /** A draft written as it goes to the printer (see `SentMark`). */
  sent?: SentMark | null;
  /** The 1-based position of its row in its batch (see `ChequeContent`). */
  batchPos?: number | null;
}

/** A batch draft on its way to a printer: kept, and asked about, until the user answers for it. */
export interface SentMark {
  at: string;
  printerName: string;
}

export interface ChequeFilters {
  templateId?: string;
  batchId?: string;
  status?: ChequeStatus;
  statuses?: readonly ChequeStatus[];
  payee?: string;
  language?: PrintedLanguage;
  dateFrom?: string;
  dateTo?: string;
  limit?: number;
}

export interface ChequeContent {
  values: ChequeValues;
  snapshot: ChequeSnapshot;
  language?: PrintedLanguage | null;
  /**
   * A batch cheque's row position. Cheques written together share their time to the millisecond,
   * so the batch's lists order them by it after their time; absent, the stored one is kept.
   */
  batchPos?: number | null;
}

/** What the duplicate check needs of a printed cheque: its values and when it was printed or made. */
export interface PrintedValues {
  values: ChequeValues;
  printedAt: string | null;
  createdAt: string;
}

/** A draft that went to a printer and was never answered for: it may be on paper. */
export interface SentDraft {
  id: string;
  values: ChequeValues;
  /** When it was sent. */
  sentAt: string;
}

/** One draft's new content for `updateDrafts`, and its sent mark when it goes to a printer. */
export interface DraftChange {
  id: string;
  content: ChequeContent;
  sent?: SentMark;
}

export interface PrintedMark {
  printedAt: string;
  printerName: string;
}

export interface ChequesRepo {
  create(input: NewCheque): Promise<ChequeRecord>;
  get(id: string): Promise<ChequeRecord | null>;
  /** Newest first; a row that cannot be read is left out with a console warning. */
  list(filters?: ChequeFilters): Promise<ChequeRecord[]>;
  /** Printed and reprinted cheques, newest first, without their snapshots; unreadable values are left out. */
  listPrintedValues(limit: number): Promise<PrintedValues[]>;
  /** Drafts sent to a printer and never answered for, newest first; unreadable values are left out. */
  listSentDrafts(limit: number): Promise<SentDraft[]>;
  printedCountByTemplate(): Promise<Record<string, number>>;
  /**
   * Changes a draft only; a cheque that is no longer a draft stays as it is. With `sent`, the draft
   * is marked as on its way to that printer in the same statement.
   */
  updateDraft(id: string, content: ChequeContent, sent?: SentMark): Promise<void>;
  /** Turns a draft into an export; answers false (and changes nothing) for any other cheque. */
  markExported(id: string, outputPath: string, content: ChequeContent): Promise<boolean>;
  /** Removes the drafts among `ids`; one at a printer awaiting the user's word stays. */
  removeDrafts(ids: readonly string[]): Promise<void>;
  /** The drafts did not come out (or the send failed): they are plain drafts again. */
  releaseSent(ids: readonly string[]): Promise<void>;
  /**
   * Removes every draft nobody can come back to: those never sent, or answered as not printed. A
   * draft at the printer stays, batch or single: it may be on paper, so every duplicate check counts
   * it, and its batch asks about it when it is read again. Answers how many went.
   */
  removeAbandonedDrafts(): Promise<number>;
  setStatus(id: string, status: ChequeStatus, printed?: PrintedMark): Promise<void>;
  /** Writes many cheques in a few statements; answers their records in the order given. */
  createMany(inputs: readonly NewCheque[]): Promise<ChequeRecord[]>;
  /** The status of each of the cheques that exist, by id. */
  statusesOf(ids: readonly string[]): Promise<Map<string, ChequeStatus>>;
  /** `updateDraft` for many cheques, in a few statements; each with its own sent mark, or none. */
  updateDrafts(changes: readonly DraftChange[]): Promise<void>;
  /**
   * Marks the cheques printed, all with one time, in one statement: all or none. With no printer
   * named, each keeps the printer its sent mark names.
   */
  markPrinted(ids: readonly string[], printed: { printedAt: string; printerName: string | null }): Promise<void>;
  findPrintedDuplicates(payee: string, amount: string, date: string): Promise<ChequeRecord[]>;
  /** `findPrintedDuplicates` for the drafts sent to a printer and never answered for. */
  findSentDuplicates(payee: string, amount: string, date: string): Promise<SentDraft[]>;
  updateValues(id: string, values: ChequeValues): Promise<void>;
}

export const CHEQUE_LIST_LIMIT = 10000;

const sentDraftFromRow = (row: SqlRow): SentDraft => ({
  id: String(row.id),
  values: chequeValuesSchema.parse(parseJson(row.values_json)),
  sentAt: String(row.sent_at),
});

/** The three columns copied out of the values for searching, filtering and totals. */
function valueColumns(values: ChequeValues): [string, number, string] {
  return [values.payee, storedAmount(values.amount), values.date];
}

/** A snapshot checked, and the text it is stored as. */
interface StoredSnapshot {
  snapshot: ChequeSnapshot;
  json: string;
}

type SnapshotStore = (snapshot: ChequeSnapshot) => StoredSnapshot;

const storeSnapshot: SnapshotStore = (snapshot) => {
  const checked = snapshotSchema.parse(snapshot);
  return { snapshot: checked, json: JSON.stringify(checked) };
};

/**
 * `storeSnapshot` for the cheques of one call: a batch's rows share a handful of snapshot objects,
 * each checked and written out once rather than once per cheque.
 */
function snapshotsOfOneCall(): SnapshotStore {
  const done = new Map<ChequeSnapshot, StoredSnapshot>();
  return (snapshot) => {
    let stored = done.get(snapshot);
    if (!stored) {
      stored = storeSnapshot(snapshot);
      done.set(snapshot, stored);
    }
    return stored;
  };
}

function checkedContent(content: ChequeContent, snapshots: SnapshotStore = storeSnapshot): { values: ChequeValues; snapshot: StoredSnapshot } {
  return { snapshot: snapshots(content.snapshot), values: chequeValuesSchema.parse(content.values) };
}

const INSERT_COLUMNS =
  "id, batch_id, template_id, template_snapshot_json, values_json, serial_no, status, printed_at, " +
  "printer_name, output_path, language, payee, amount, cheque_date, created_at, batch_row, sent_at, batch_pos";
const INSERT_COLUMN_COUNT = INSERT_COLUMNS.split(",").length;
const INSERT = `INSERT INTO cheques (${INSERT_COLUMNS}) VALUES (${placeholders(INSERT_COLUMN_COUNT)})`;

/**
 * Rows one statement writes at most: their parameters, bound as they are (an amount keeps its exact
 * number), stay far below the most one statement takes.
 */
const ROWS_PER_STATEMENT = 500;
const valueRows = (rows: number, columns: number) => Array.from({ length: rows }, () => `(${placeholders(columns)})`).join(", ");
const ids = (list: readonly string[]) => JSON.stringify(list);

export function createChequesRepo(db: DbClient, clock: Clock = systemClock): ChequesRepo {
  /** A new cheque's record and its INSERT parameters; its content is checked first. */
  function newRow(input: NewCheque, snapshots?: SnapshotStore): { record: ChequeRecord; params: SqlParam[] } {
    const { snapshot, values } = checkedContent(input, snapshots);
    const record: ChequeRecord = {
      id: input.id ?? clock.newId(),
      batchId: input.batchId ?? null,
      templateId: input.templateId,
      snapshot: snapshot.snapshot,
      values,
      serialNo: input.serialNo ?? null,
      status: input.status,
      printedAt: input.printedAt ?? null,
      printerName: input.printerName ?? input.sent?.printerName ?? null,
      outputPath: input.outputPath ?? null,
      language: input.language ?? null,
      createdAt: clock.nowIso(),
    };
    const params: SqlParam[] = [
      record.id,
      record.batchId,
      record.templateId,
      snapshot.json,
      JSON.stringify(values),
      record.serialNo,
      record.status,
      record.printedAt,
      record.printerName,
      record.outputPath,
      record.language,
      ...valueColumns(values),
      record.createdAt,
      input.batchRow ?? null,
      input.sent?.at ?? null,
      input.batchPos ?? null,
    ];
    return { record, params };
  }

  const readRow = async (query: string, params: SqlParam[]): Promise<ChequeRecord[]> =>
    (await db.select<SqlRow>(query, params)).map(chequeFromRow);

  return {
    async create(input) {
      const { record, params } = newRow(input);
      await db.execute(INSERT, params);
      return record;
    },
    async get(id) {
      const [record] = await readRow("SELECT * FROM cheques WHERE id = ?", [id]);
      return record ?? null;
    },
    async list(filters = {}) {
      const conditions: string[] = [];
      const params: SqlParam[] = [];
      const add = (sql: string, ...values: SqlParam[]) => {
        conditions.push(sql);
        params.push(...values);
      };
      if (filters.templateId !== undefined) add("template_id = ?", filters.templateId);
      if (filters.batchId !== undefined) add("batch_id = ?", filters.batchId);
      if (filters.status !== undefined) add("status = ?", filters.status);
      if (filters.statuses !== undefined) {
        if (filters.statuses.length === 0) return [];
        add(`status IN (${placeholders(filters.statuses.length)})`, ...filters.statuses);
      }
      if (filters.payee !== undefined) add("payee LIKE ? ESCAPE '\\'", containsPattern(filters.payee));
      if (filters.language !== undefined) add("language = ?", filters.language);
      if (filters.dateFrom !== undefined) add("cheque_date >= ?", filters.dateFrom);
      if (filters.dateTo !== undefined) add("cheque_date <= ?", filters.dateTo);
      const where = conditions.length ? ` WHERE ${conditions.join(" AND ")}` : "";
      const rows = await db.select<SqlRow>(
        `SELECT * FROM cheques${where} ORDER BY created_at DESC, cheque_date DESC LIMIT ?`,
        [...params, filters.limit ?? CHEQUE_LIST_LIMIT],
      );
      return readRows("cheques", rows, chequeFromRow);
    },
    async listPrintedValues(limit) {
      // Only the small columns: a snapshot is many times the size of the values and is not needed here.
      const rows = await db.select<SqlRow>(
        "SELECT id, values_json, printed_at, created_at FROM cheques WHERE status IN ('printed', 'reprinted') " +
          "ORDER BY created_at DESC, cheque_date DESC LIMIT ?",
        [limit],
      );
      return readRows("cheques", rows, (row) => ({
        values: chequeValuesSchema.parse(parseJson(row.values_json)),
        printedAt: textOrNull(row.printed_at),
        createdAt: String(row.created_at),
      }));
    },
    async listSentDrafts(limit) {
      // Through the status index: drafts are few, whatever the size of the history.
      const rows = await db.select<SqlRow>(
        "SELECT id, values_json, sent_at FROM cheques INDEXED BY cheques_status WHERE status = 'draft' AND sent_at IS NOT NULL " +
          "ORDER BY sent_at DESC LIMIT ?",
        [limit],
      );
      return readRows("cheques", rows, sentDraftFromRow);
    },
    async printedCountByTemplate() {
      const rows = await db.select<{ template_id: string; n: number }>(
        "SELECT template_id, COUNT(*) AS n FROM cheques WHERE status IN ('printed', 'reprinted') GROUP BY template_id",
      );
      const out: Record<string, number> = {};
      for (const row of rows) {
        Object.defineProperty(out, row.template_id, { value: Number(row.n), enumerable: true, writable: true, configurable: true });
      }
      return out;
    },
    async updateDraft(id, content, sent) {
      const { snapshot, values } = checkedContent(content);
      const params = [JSON.stringify(values), snapshot.json, ...valueColumns(values), content.language ?? null, content.batchPos ?? null];
      const columns =
        "values_json = ?, template_snapshot_json = ?, payee = ?, amount = ?, cheque_date = ?, language = ?, batch_pos = COALESCE(?, batch_pos)";
      if (sent) {
        await db.execute(`UPDATE cheques SET ${columns}, sent_at = ?, printer_name = ? WHERE id = ? AND status = 'draft'`, [
          ...params,
          sent.at,
          sent.printerName,
          id,
        ]);
        return;
      }
      await db.execute(`UPDATE cheques SET ${columns} WHERE id = ? AND status = 'draft'`, [...params, id]);
    },
    async markExported(id, outputPath, content) {
      const { snapshot, values } = checkedContent(content);
      const { rowsAffected } = await db.execute(
        "UPDATE cheques SET status = 'exported_pdf', output_path = ?, values_json = ?, template_snapshot_json = ?, payee = ?, " +
          "amount = ?, cheque_date = ?, language = ?, batch_pos = COALESCE(?, batch_pos), created_at = ? WHERE id = ? AND status = 'draft'",
        [outputPath, JSON.stringify(values), snapshot.json, ...valueColumns(values), content.language ?? null, content.batchPos ?? null, clock.nowIso(), id],
      );
      return rowsAffected > 0;
    },
    async removeDrafts(ids) {
      for (const part of chunks(ids)) {
        await db.execute(`DELETE FROM cheques WHERE status = 'draft' AND sent_at IS NULL AND id IN (${placeholders(part.length)})`, part);
      }
    },
    async releaseSent(ids) {
      for (const part of chunks(ids)) {
        await db.execute(
          `UPDATE cheques SET sent_at = NULL, printer_name = NULL WHERE status = 'draft' AND id IN (${placeholders(part.length)})`,
          part,
        );
      }
    },
    async removeAbandonedDrafts() {
      const { rowsAffected } = await db.execute("DELETE FROM cheques WHERE status = 'draft' AND sent_at IS NULL");
      return rowsAffected;
    },
    async setStatus(id, status, printed) {
      if (printed) {
        await db.execute("UPDATE cheques SET status = ?, printed_at = ?, printer_name = ? WHERE id = ?", [
          status,
          printed.printedAt,
          printed.printerName,
          id,
        ]);
      } else {
        await db.execute("UPDATE cheques SET status = ? WHERE id = ?", [status, id]);
      }
    },
    async createMany(inputs) {
      const snapshots = snapshotsOfOneCall();
      const rows = inputs.map((input) => newRow(input, snapshots));
      for (const part of chunks(rows, ROWS_PER_STATEMENT)) {
        await db.execute(
          `INSERT INTO cheques (${INSERT_COLUMNS}) VALUES ${valueRows(part.length, INSERT_COLUMN_COUNT)}`,
          part.flatMap((row) => row.params),
        );
      }
      return rows.map((row) => row.record);
    },
    async statusesOf(list) {
      const rows = await db.select<{ id: string; status: ChequeStatus }>(
        "SELECT id, status FROM cheques WHERE id IN (SELECT value FROM json_each(?))",
        [ids(list)],
      );
      return new Map(rows.map((row) => [row.id, row.status]));
    },
    async updateDrafts(changes) {
      const snapshots = snapshotsOfOneCall();
      const rows = changes.map(({ id, content, sent }) => {
        const { snapshot, values } = checkedContent(content, snapshots);
        return [
          id,
          JSON.stringify(values),
          snapshot.json,
          ...valueColumns(values),
          content.language ?? null,
          sent?.at ?? null,
          sent?.printerName ?? null,
          content.batchPos ?? null,
        ];
      });
      for (const part of chunks(rows, ROWS_PER_STATEMENT)) {
        // A draft without a sent mark (or a position) keeps the one it has, as `updateDraft` does.
        await db.execute(
          "UPDATE cheques SET values_json = j.column2, template_snapshot_json = j.column3, payee = j.column4, amount = j.column5, " +
            "cheque_date = j.column6, language = j.column7, sent_at = COALESCE(j.column8, cheques.sent_at), " +
            "printer_name = COALESCE(j.column9, cheques.printer_name), batch_pos = COALESCE(j.column10, cheques.batch_pos) " +
            `FROM (VALUES ${valueRows(part.length, 10)}) AS j WHERE cheques.id = j.column1 AND cheques.status = 'draft'`,
          part.flat(),
        );
      }
    },
    async markPrinted(list, printed) {
      if (list.length === 0) return;
      await db.execute(
        "UPDATE cheques SET status = 'printed', printed_at = ?, printer_name = COALESCE(?, printer_name, '') " +
          "WHERE id IN (SELECT value FROM json_each(?))",
        [
        printed.printedAt,
        printed.printerName,
        ids(list),
      ]);
    },
    async findPrintedDuplicates(payee, amount, date) {
      return readRow(
        "SELECT * FROM cheques WHERE status IN ('printed', 'reprinted') AND payee = ? AND amount = ? AND cheque_date = ?",
        [payee, storedAmount(amount), date],
      );
    },
    async findSentDuplicates(payee, amount, date) {
      const rows = await db.select<SqlRow>(
        "SELECT id, values_json, sent_at FROM cheques INDEXED BY cheques_status WHERE status = 'draft' AND sent_at IS NOT NULL " +
          "AND payee = ? AND amount = ? AND cheque_date = ? ORDER BY sent_at DESC",
        [payee, storedAmount(amount), date],
      );
      return readRows("cheques", rows, sentDraftFromRow);
    },
    async updateValues(id, values) {
      const checked = chequeValuesSchema.parse(values);
      await db.execute("UPDATE cheques SET values_json = ?, payee = ?, amount = ?, cheque_date = ? WHERE id = ?", [
        JSON.stringify(checked),
        ...valueColumns(checked),
        id,
      ]);
    },
  };
}
