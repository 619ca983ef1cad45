// The host's SQL plugin. The host admits one database and five commands on it; a refused call
// rejects with the text "SqlRefused". `execute` answers the pair [rows affected, last insert id].

import { invoke } from "./bridge";

/** A statement parameter as the host binds it (booleans and undefined are converted by the caller). */
export type SqlValue = string | number | null;
export type SqlRow = Record<string, unknown>;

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
