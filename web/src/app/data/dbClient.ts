/** The only database the page opens, and the only one the host admits (compared byte for byte). */
export const DATABASE_URL = "sqlite:tallyquill.db";

/** A value SQLite can take as a bound parameter or hand back in a row. */
export type SqlValue = string | number | null | Uint8Array;

/** One result row, keyed by column name (or by the alias after AS). */
export type SqlRow = Record<string, SqlValue>;

/** What callers may pass as parameters before `toSqlValues` normalises them. */
export type SqlParam = SqlValue | boolean | undefined;

export interface ExecuteResult {
  rowsAffected: number;
}

/**
 * One SQLite database. Each statement commits by itself unless the caller opened a transaction
 * with BEGIN; there is no transaction operation beyond plain statements.
 */
/** One statement of `executeMany`. */
export interface SqlStatement {
  query: string;
  values?: readonly SqlParam[];
}

export interface DbClient {
  execute(query: string, values?: readonly SqlParam[]): Promise<ExecuteResult>;
  /**
   * Runs `statements` in order, as one call to the database where it can, stopping at the first
   * failure (which rejects); what ran before it stays unless the caller's transaction rolls it back.
   */
  executeMany(statements: readonly SqlStatement[]): Promise<ExecuteResult[]>;
  select<Row extends object = SqlRow>(query: string, values?: readonly SqlParam[]): Promise<Row[]>;
  close(): Promise<void>;
}

/** Parameters as SQLite takes them: a missing value is NULL and booleans are 1 and 0. */
export function toSqlValues(values?: readonly SqlParam[]): SqlValue[] {
  if (!values) return [];
  return values.map((value) => {
    if (value === undefined) return null;
    if (value === true) return 1;
    if (value === false) return 0;
    return value;
  });
}

/** `executeMany` as one `execute` after another, for clients whose calls cost nothing to make. */
export async function executeEach(
  execute: DbClient["execute"],
  statements: readonly SqlStatement[],
): Promise<ExecuteResult[]> {
  const results: ExecuteResult[] = [];
  for (const { query, values } of statements) results.push(await execute(query, values));
  return results;
}
