import type { Database, SqlJsStatic } from "sql.js";
import type { DbClient, SqlRow } from "./dbClient";
import { executeEach, toSqlValues } from "./dbClient";

export interface SqlJsClientOptions {
  /** A stored database image; none starts an empty database. */
  data?: Uint8Array | null;
  /** Called after every `execute`, once the statement has run. */
  onWrite?: () => void;
}

export interface SqlJsClient extends DbClient {
  /** The whole database image. Taking it closes and reopens the engine's database. */
  exportBytes(): Uint8Array;
  /** Whether a transaction opened with BEGIN is still open. */
  inTransaction(): boolean;
}

/** How a statement changes the transaction state, judged by its first word. */
function transactionEffect(query: string): "open" | "close" | "rollback" | null {
  const words = query.trimStart().slice(0, 24).toUpperCase().split(/\s+/);
  if (words[0] === "BEGIN") return "open";
  if (words[0] === "COMMIT" || words[0] === "END") return "close";
  if (words[0] === "ROLLBACK" && words[1] !== "TO") return "rollback";
  return null;
}

/**
 * The in-page database of the browser (development) mode. The engine runs synchronously on the
 * page's thread, so calls need no queue: each one is finished before the next can start.
 */
export function createSqlJsClient(engine: SqlJsStatic, options: SqlJsClientOptions = {}): SqlJsClient {
  const db: Database = new engine.Database(options.data ?? undefined);
  let openTransaction = false;
  const client: SqlJsClient = {
    async execute(query, values) {
      const effect = transactionEffect(query);
      try {
        db.run(query, toSqlValues(values));
      } catch (error) {
        // A ROLLBACK fails only when no transaction is open any more.
        if (effect === "rollback") openTransaction = false;
        throw error;
      }
      if (effect) openTransaction = effect === "open";
      const rowsAffected = db.getRowsModified();
      options.onWrite?.();
      return { rowsAffected };
    },
    executeMany: (statements) => executeEach(client.execute, statements),
    async select<Row extends object = SqlRow>(query: string, values?: Parameters<DbClient["select"]>[1]) {
      const statement = db.prepare(query);
      try {
        statement.bind(toSqlValues(values));
        const rows: Row[] = [];
        while (statement.step()) rows.push(statement.getAsObject() as unknown as Row);
        return rows;
      } finally {
        statement.free();
      }
    },
    async close() {
      db.close();
    },
    exportBytes: () => db.export(),
    inTransaction: () => openTransaction,
  };
  return client;
}
