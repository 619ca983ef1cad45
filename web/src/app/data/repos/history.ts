import { chequeStatuses, type ChequeStatus } from "../../model/cheque";
import { fromMinorUnits } from "../../model/money";
import type { DbClient, SqlParam, SqlRow } from "../dbClient";
import type { BatchSource } from "./batches";
import { chequeFieldsFromRow, chequeFromRow, type ChequeFields, type ChequeRecord } from "./chequeRow";
import { buildHistoryWhere, doneTime, filtersRows, type HistoryQuery, type HistoryScope, type HistoryWhere } from "./historyWhere";
import { chunks, MINOR_UNITS_SQL, placeholders, readRows, textOrNull } from "./shared";

export { buildHistoryWhere, doneTime };
export type { HistoryQuery, HistoryScope, HistoryWhere };

/** A cheque as the history lists it: no snapshot, only the template's name from it. */
export interface HistoryEntry extends ChequeFields {
  templateName: string;
  batchName: string | null;
  batchCreatedAt: string | null;
}

export type StatusCounts = Record<ChequeStatus, number>;

export interface HistoryTotals {
  count: number;
  batches: number;
  statusCounts: StatusCounts;
  /** Decimal texts with two decimals. */
  printedTotal: string;
  exportedTotal: string;
}

export interface BatchSummary {
  batchId: string;
  templateId: string;
  templateName: string;
  source: BatchSource | null;
  sourceName: string | null;
  createdAt: string;
  count: number;
  statusCounts: StatusCounts;
  printedTotal: string;
  exportedTotal: string;
  waitingTotal: string;
  /** Everything not void, each distinct cheque once. */
  liveTotal: string;
  chequeFrom: string | null;
  chequeTo: string | null;
  payeeCount: number;
  payee: string | null;
}

export type HistoryOrder = "newest" | "oldest";

export interface PageOptions {
  limit?: number;
  offset?: number;
  order?: HistoryOrder;
}

export interface DeletedTemplate {
  templateId: string;
  name: string;
}

export interface HistoryRepo {
  page(query: HistoryQuery, options?: PageOptions): Promise<HistoryEntry[]>;
  listAll(query: HistoryQuery, order?: HistoryOrder): Promise<HistoryEntry[]>;
  summary(query: HistoryQuery): Promise<HistoryTotals>;
  batchPage(query: HistoryQuery, options?: Omit<PageOptions, "order">): Promise<BatchSummary[]>;
  batch(batchId: string, query?: HistoryQuery): Promise<BatchSummary | null>;
  /** The cheques of the given ids, in the order given; ids not found are left out. */
  getMany(ids: readonly string[]): Promise<ChequeRecord[]>;
  deletedTemplates(): Promise<DeletedTemplate[]>;
  hasAny(): Promise<boolean>;
}

const ENTRY_COLUMNS =
  "c.id, c.batch_id, c.template_id, json_extract(c.template_snapshot_json, '$.name') AS template_name, c.values_json, " +
  "c.serial_no, c.status, c.printed_at, c.printer_name, c.output_path, c.language, c.created_at, " +
  "b.source_name AS batch_name, b.created_at AS batch_created_at";

/**
 * The index a filtered read walks: one that holds every column a filter reads, so no cheque row
 * (with its frozen template) is opened before it matches. A scope of one batch or of the single
 * cheques is a range of the batch-led one; a search alone walks the narrow one of the searched
 * texts; everything else walks the list in creation order.
 */
/** Scopes read through the indexes led by the batch id. */
const batchLed = (scope: HistoryScope | undefined): boolean => scope === "single" || typeof scope === "object";

function listIndex(query: HistoryQuery): string {
  if (batchLed(query.scope)) return "cheques_batch_list";
  const searchOnly = query.statuses === undefined && !filtersRows({ ...query, search: "" });
  return searchOnly && (query.search ?? "").trim() !== "" ? "cheques_search" : "cheques_list";
}

/** The narrow index in creation order that an unfiltered page reads only its own rows through. */
function orderIndex(scope: HistoryScope | undefined): string {
  return batchLed(scope) ? "cheques_batch_created" : "cheques_created";
}

/** Whether the query filters on more than its scope. */
const filtersBeyondScope = (query: HistoryQuery) => filtersRows(query) || query.statuses !== undefined;

/** The kept totals' rows for a query that filters on nothing but its scope and statuses. */
function totalsWhere(query: HistoryQuery): HistoryWhere | null {
  const conditions: string[] = ["t.n > 0"];
  const params: SqlParam[] = [];
  const scope = query.scope ?? "all";
  if (scope === "single") conditions.push("t.single = 1");
  else if (scope === "batched") conditions.push("t.single = 0");
  else if (typeof scope === "object") {
    conditions.push("t.single = 0 AND t.batch_id = ?");
    params.push(scope.batchId);
  }
  if (query.statuses) {
    if (query.statuses.length === 0) return null;
    conditions.push(`t.status IN (${placeholders(query.statuses.length)})`);
    params.push(...query.statuses);
  }
  return { sql: `WHERE ${conditions.join(" AND ")}`, params };
}

/**
 * A sum of minor units as two columns, `<alias>_hi` (whole billions) and `<alias>_lo` (the rest):
 * one SUM of amounts near the largest a stored amount converts to would pass 2^63 and stop the
 * statement with "integer overflow", while neither part can overflow before a billion cheques.
 * Both leave SQL as text (past 2^53 a number read from a row is no longer exact); `money` joins
 * them exactly.
 */
const PART = 1_000_000_000;
const minorParts = (minor: string, alias: string) =>
  `CAST(SUM(${minor} / ${PART}) AS TEXT) AS ${alias}_hi, CAST(SUM(${minor} % ${PART}) AS TEXT) AS ${alias}_lo`;
const minorSum = (condition: string, alias: string) =>
  minorParts(`(CASE WHEN ${condition} THEN ${MINOR_UNITS_SQL} ELSE 0 END)`, alias);

/** Counts per status and the money totals, shared by the summary and the batch pages. */
const TOTALS_COLUMNS = [
  "COUNT(*) AS n",
  ...chequeStatuses.map((s) => `SUM(CASE WHEN c.status = '${s}' THEN 1 ELSE 0 END) AS n_${s}`),
  minorSum("c.status IN ('printed','reprinted')", "printed_minor"),
  minorSum("c.status = 'exported_pdf'", "exported_minor"),
  minorSum("c.status = 'draft'", "draft_minor"),
  minorSum("c.status <> 'void'", "live_minor"),
].join(", ");

/** The totals columns over the kept totals, which hold the two parts already summed per status. */
const keptSum = (condition: string, alias: string) =>
  `CAST(SUM(CASE WHEN ${condition} THEN t.minor_hi ELSE 0 END) AS TEXT) AS ${alias}_hi, ` +
  `CAST(SUM(CASE WHEN ${condition} THEN t.minor_lo ELSE 0 END) AS TEXT) AS ${alias}_lo`;
const KEPT_TOTALS_COLUMNS = [
  "SUM(t.n) AS n",
  ...chequeStatuses.map((s) => `SUM(CASE WHEN t.status = '${s}' THEN t.n ELSE 0 END) AS n_${s}`),
  keptSum("t.status IN ('printed','reprinted')", "printed_minor"),
  keptSum("t.status = 'exported_pdf'", "exported_minor"),
  keptSum("t.status = 'draft'", "draft_minor"),
  keptSum("t.status <> 'void'", "live_minor"),
  "COUNT(DISTINCT CASE WHEN t.single = 0 THEN t.batch_id END) AS batches",
].join(", ");

const count = (value: unknown): number => (value === null || value === undefined ? 0 : Number(value));

/** One part of a sum as SQL hands it back: integer text, or null when no row was summed. */
function minorPart(value: unknown): bigint {
  if (typeof value === "string" && /^-?\d+$/.test(value)) return BigInt(value);
  return BigInt(Math.round(count(value)));
}

/** The two-decimal total of the parts `<alias>_hi` and `<alias>_lo` of a row. */
const money = (row: Partial<Record<string, unknown>> | undefined, alias: string): string =>
  fromMinorUnits(minorPart(row?.[`${alias}_hi`]) * BigInt(PART) + minorPart(row?.[`${alias}_lo`]));

function statusCounts(row: SqlRow | null): StatusCounts {
  return Object.fromEntries(chequeStatuses.map((s) => [s, row ? count(row[`n_${s}`]) : 0])) as StatusCounts;
}

function entryFromRow(row: SqlRow): HistoryEntry {
  return {
    ...chequeFieldsFromRow(row),
    templateName: textOrNull(row.template_name) ?? "",
    batchName: textOrNull(row.batch_name),
    batchCreatedAt: textOrNull(row.batch_created_at),
  };
}

const EMPTY_TOTALS = (): HistoryTotals => ({
  count: 0,
  batches: 0,
  statusCounts: statusCounts(null),
  printedTotal: "0.00",
  exportedTotal: "0.00",
});

/** The query's conditions and one more, with the query's parameters. */
function and(where: HistoryWhere, condition: string): HistoryWhere {
  return { sql: where.sql === "" ? `WHERE ${condition}` : `${where.sql} AND ${condition}`, params: where.params };
}

export function createHistoryRepo(db: DbClient): HistoryRepo {
  async function entries(query: HistoryQuery, limit: number, offset: number, order: HistoryOrder | undefined) {
    const where = buildHistoryWhere(query);
    if (!where) return [];
    const direction = order === "oldest" ? "ASC" : "DESC";
    const index = filtersBeyondScope(query) ? listIndex(query) : orderIndex(query.scope);
    // Cheques of one time stand in their batch's row order. The batch-led indexes hold the row
    // position; the others do not, so a page of them by offset keeps to time and id, and only a
    // read of everything (which opens each row anyway) sorts each time's cheques by it.
    const byPosition = batchLed(query.scope) || (limit < 0 && offset === 0);
    const orderBy = byPosition
      ? `c.created_at ${direction}, c.batch_pos ${direction}, c.id ${direction}`
      : `c.created_at ${direction}, c.id ${direction}`;
    const rows = await db.select<SqlRow>(
      `SELECT ${ENTRY_COLUMNS} FROM cheques c INDEXED BY ${index} LEFT JOIN batches b ON b.id = c.batch_id ${where.sql} ` +
        `ORDER BY ${orderBy} LIMIT ? OFFSET ?`,
      [...where.params, limit, offset],
    );
    return readRows("history", rows, entryFromRow);
  }

  /**
   * Live totals per batch over distinct cheques: a cheque printed and also exported counts once.
   * Cheques are told apart by payee, amount, date and instalment number. The first three are in the
   * index; the instalment number lies in the values, so only a group of cheques alike in the rest
   * has its values read, to count its distinct instalment numbers (none being one of them).
   */
  async function liveTotals(where: HistoryWhere, batchIds: readonly string[]): Promise<Map<string, SqlRow>> {
    const instalment = "json_extract(c.values_json, '$.instalment.n')";
    const alike = and(
      where,
      "c.status <> 'void' AND c.batch_id = g.batch_id AND c.payee = g.payee AND c.amount = g.amount AND c.cheque_date = g.cheque_date",
    );
    const distinct =
      `(g.m * CASE WHEN g.k = 1 THEN 1 ELSE (SELECT COUNT(DISTINCT ${instalment}) + MAX(${instalment} IS NULL) ` +
      `FROM cheques c INDEXED BY cheques_batch_list ${alike.sql}) END)`;
    const totals = new Map<string, SqlRow>();
    for (const part of chunks(batchIds)) {
      const rows = await db.select<SqlRow>(
        `SELECT g.batch_id AS batch_id, ${minorParts(distinct, "live_minor")} FROM (SELECT c.batch_id AS batch_id, c.payee AS payee, ` +
          `c.amount AS amount, c.cheque_date AS cheque_date, ${MINOR_UNITS_SQL} AS m, COUNT(*) AS k FROM cheques c INDEXED BY cheques_batch_list ` +
          `${and(where, `c.status <> 'void' AND c.batch_id IN (${placeholders(part.length)})`).sql} GROUP BY c.batch_id, c.payee, c.amount, c.cheque_date) g ` +
          "GROUP BY g.batch_id",
        [...alike.params, ...alike.params, ...where.params, ...part],
      );
      for (const row of rows) totals.set(String(row.batch_id), row);
    }
    return totals;
  }

  /**
   * The ids of one page of batches, newest first: a batch is dated by its record, else by its first
   * matching cheque. Without row filters the batches come from the kept totals; with them, from
   * one pass over the batch-led index.
   */
  async function batchIdsOfPage(query: HistoryQuery, where: HistoryWhere, limit: number, offset: number): Promise<string[]> {
    const kept = filtersRows(query) ? null : totalsWhere(query);
    const rows = kept
      ? await db.select<{ batch_id: string }>(
          "SELECT p.batch_id AS batch_id FROM (SELECT t.batch_id AS batch_id FROM cheque_totals t " +
            `${kept.sql} AND t.single = 0 GROUP BY t.batch_id) p LEFT JOIN batches b ON b.id = p.batch_id ` +
            "ORDER BY COALESCE(b.created_at, (SELECT MIN(c.created_at) FROM cheques c INDEXED BY cheques_batch_list " +
            `${and(where, "c.batch_id = p.batch_id").sql})) DESC, p.batch_id DESC LIMIT ? OFFSET ?`,
          [...kept.params, ...where.params, limit, offset],
        )
      : await db.select<{ batch_id: string }>(
          "SELECT c.batch_id AS batch_id FROM cheques c INDEXED BY cheques_batch_list LEFT JOIN batches b ON b.id = c.batch_id " +
            `${where.sql} GROUP BY c.batch_id ORDER BY COALESCE(b.created_at, MIN(c.created_at)) DESC, c.batch_id DESC LIMIT ? OFFSET ?`,
          [...where.params, limit, offset],
        );
    return rows.map((row) => String(row.batch_id));
  }

  /** The summaries of the given batches over the query's matching cheques, in no particular order. */
  async function summariesOf(where: HistoryWhere, batchIds: readonly string[]): Promise<SqlRow[]> {
    const rows: SqlRow[] = [];
    for (const part of chunks(batchIds)) {
      rows.push(
        ...(await db.select<SqlRow>(
          "SELECT c.batch_id AS batch_id, b.source AS source, b.source_name AS source_name, " +
            "COALESCE(b.created_at, MIN(c.created_at)) AS batch_created, COALESCE(b.template_id, MIN(c.template_id)) AS template_id, " +
            "(SELECT json_extract(f.template_snapshot_json, '$.name') FROM cheques f WHERE f.batch_id = c.batch_id " +
            "ORDER BY f.created_at, f.id LIMIT 1) AS template_name, " +
            `${TOTALS_COLUMNS}, MIN(NULLIF(c.cheque_date, '')) AS cheque_from, MAX(NULLIF(c.cheque_date, '')) AS cheque_to, ` +
            "COUNT(DISTINCT c.payee) AS payees, MIN(c.payee) AS payee " +
            "FROM cheques c INDEXED BY cheques_batch_list LEFT JOIN batches b ON b.id = c.batch_id " +
            `${and(where, `c.batch_id IN (${placeholders(part.length)})`).sql} GROUP BY c.batch_id`,
          [...where.params, ...part],
        )),
      );
    }
    return rows;
  }

  async function batchPage(query: HistoryQuery, options: Omit<PageOptions, "order"> = {}): Promise<BatchSummary[]> {
    const scope: HistoryScope = typeof query.scope === "object" ? query.scope : "batched";
    const scoped = { ...query, scope };
    const where = buildHistoryWhere(scoped);
    if (!where) return [];
    const ids = await batchIdsOfPage(scoped, where, options.limit ?? -1, options.offset ?? 0);
    if (ids.length === 0) return [];
    const byId = new Map((await summariesOf(where, ids)).map((row) => [String(row.batch_id), row]));
    const live = await liveTotals(where, ids);
    return ids.flatMap((id) => {
      const row = byId.get(id);
      if (!row) return [];
      const payees = count(row.payees);
      return [
        {
          batchId: id,
          templateId: String(row.template_id),
          templateName: textOrNull(row.template_name) ?? "",
          source: textOrNull(row.source) as BatchSource | null,
          sourceName: textOrNull(row.source_name),
          createdAt: String(row.batch_created),
          count: count(row.n),
          statusCounts: statusCounts(row),
          printedTotal: money(row, "printed_minor"),
          exportedTotal: money(row, "exported_minor"),
          waitingTotal: money(row, "draft_minor"),
          liveTotal: money(live.get(id), "live_minor"),
          chequeFrom: textOrNull(row.cheque_from) || null,
          chequeTo: textOrNull(row.cheque_to) || null,
          payeeCount: payees,
          payee: payees === 1 ? textOrNull(row.payee) : null,
        },
      ];
    });
  }

  return {
    page: (query, { limit = -1, offset = 0, order } = {}) => entries(query, limit, offset, order),
    listAll: (query, order = "newest") => entries(query, -1, 0, order),
    async summary(query) {
      const kept = filtersRows(query) ? undefined : totalsWhere(query);
      const where = kept === undefined ? buildHistoryWhere(query) : kept;
      if (!where) return EMPTY_TOTALS();
      const [row] = await db.select<SqlRow>(
        kept
          ? `SELECT ${KEPT_TOTALS_COLUMNS} FROM cheque_totals t ${kept.sql}`
          : `SELECT ${TOTALS_COLUMNS}, COUNT(DISTINCT c.batch_id) AS batches FROM cheques c INDEXED BY ${listIndex(query)} ${where.sql}`,
        where.params,
      );
      if (!row) return EMPTY_TOTALS();
      return {
        count: count(row.n),
        batches: count(row.batches),
        statusCounts: statusCounts(row),
        printedTotal: money(row, "printed_minor"),
        exportedTotal: money(row, "exported_minor"),
      };
    },
    batchPage,
    async batch(batchId, query = {}) {
      const [summary] = await batchPage({ ...query, scope: { batchId } }, { limit: 1 });
      return summary ?? null;
    },
    async getMany(ids) {
      const wanted = [...new Set(ids)];
      const found = new Map<string, ChequeRecord>();
      for (const part of chunks(wanted)) {
        const rows = await db.select<SqlRow>(`SELECT * FROM cheques WHERE id IN (${placeholders(part.length)})`, part);
        for (const record of readRows("history", rows, chequeFromRow)) found.set(record.id, record);
      }
      return wanted.flatMap((id) => found.get(id) ?? []);
    },
    async deletedTemplates() {
      const rows = await db.select<{ template_id: string; name: unknown }>(
        // The templates of the cheques are found by leaping from one to the next in the index
        // rather than walking every cheque; the newest cheque of each is then one more leap, and
        // only its snapshot is read.
        "WITH RECURSIVE t(template_id) AS (SELECT MIN(template_id) FROM cheques UNION ALL " +
          "SELECT (SELECT MIN(x.template_id) FROM cheques x WHERE x.template_id > t.template_id) FROM t WHERE t.template_id IS NOT NULL) " +
          "SELECT t.template_id AS template_id, (SELECT json_extract(s.template_snapshot_json, '$.name') FROM cheques s " +
          "WHERE s.id = (SELECT n.id FROM cheques n INDEXED BY cheques_template_created WHERE n.template_id = t.template_id " +
          "ORDER BY n.created_at DESC, n.id DESC LIMIT 1)) AS name " +
          "FROM t WHERE t.template_id IS NOT NULL AND t.template_id NOT IN (SELECT id FROM templates)",
      );
      return rows
        .map((row) => ({ templateId: row.template_id, name: typeof row.name === "string" ? row.name : "" }))
        .sort((a, b) => a.name.localeCompare(b.name) || a.templateId.localeCompare(b.templateId));
    },
    async hasAny() {
      return (await db.select("SELECT 1 AS one FROM cheques LIMIT 1")).length > 0;
    },
  };
}
