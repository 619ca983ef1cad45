// The host's SQL plugin. The host admits one database and five commands on it; a refused call
// rejects with the text "SqlRefused". `execute` answers the pair [rows affected, last insert id].

import { invoke } from "./bridge";

/** A statement parameter as the host binds it (booleans and undefined are converted by the caller). */
export type SqlValue = string | number | null;
export type SqlRow = Record<string, unknown>;

/** The host's refusal of a statement list past its cap (1000 statements, 1 MiB of request). */
export const STATEMENT_LIST_REFUSED = "SqlRefused: execute_many takes at most 1000 statements in at most 1 MiB";
const MAX_LIST_STATEMENTS = 1000;
const MAX_LIST_BYTES = 1024 * 1024;

export interface SqlExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export class SqlDatabase {
  /** The key under which the host holds the open database; sent as `db` with every statement. */
  readonly path: string;

  private constructor(path: string) {
    this.path = path;
  }

  /** Opens (creating when missing) the database named by `url`, e.g. "sqlite:tallyquill.db". */
  static async load(url: string): Promise<SqlDatabase> {
    return new SqlDatabase(await invoke<string>("plugin:sql|load", { db: url }));
  }

  /** Runs one statement that returns no rows. */
  async execute(query: string, values: SqlValue[] = []): Promise<SqlExecuteResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
      db: this.path,
      query,
      values,
    });
    return { rowsAffected, lastInsertId };
  }

  /**
   * Runs statements that return no rows, in order, in one call; each is held to the rules of
   * `execute`. The first failure rejects the call, and what ran before it stays.
   */
  executeMany(statements: readonly { query: string; values: SqlValue[] }[]): Promise<SqlExecuteResult[]> {
    // A list past the host's cap is refused here as the host would refuse it: the window hands a
    // request's whole body to the host's process before the host reads a byte of it, so a list of
    // a hundred megabytes would cost the host that much memory (twice over) just to be refused.
    if (statements.length > MAX_LIST_STATEMENTS || listBytes(this.path, statements) > MAX_LIST_BYTES) {
      return Promise.reject(STATEMENT_LIST_REFUSED);
    }
    return invoke<[number, number][]>("plugin:sql|execute_many", { db: this.path, statements }).then((answers) =>
      answers.map(([rowsAffected, lastInsertId]) => ({ rowsAffected, lastInsertId })),
    );
  }

  /** Runs one query; each row is keyed by column name (or alias). */
  select<T = SqlRow>(query: string, values: SqlValue[] = []): Promise<T[]> {
    return invoke<T[]>("plugin:sql|select", { db: this.path, query, values });
  }

  /** Closes every database the host holds (no `db` member is sent). */
  async close(): Promise<void> {
    await invoke<boolean>("plugin:sql|close", {});
  }
}

/** The UTF-8 size of the request `executeMany` sends. */
function listBytes(db: string, statements: readonly { query: string; values: SqlValue[] }[]): number {
  return new TextEncoder().encode(JSON.stringify({ db, statements })).length;
}
