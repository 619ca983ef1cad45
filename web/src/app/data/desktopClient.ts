import type { DbClient, SqlRow, SqlValue } from "./dbClient";
import { toSqlValues } from "./dbClient";
import { asDatabaseFault } from "./databaseFault";
import { createSerialQueue } from "./serialQueue";

/** One database opened by the host's SQL plugin, as the desktop client uses it. */
export interface SqlConnection {
  execute(query: string, values: SqlValue[]): Promise<{ rowsAffected: number }>;
  executeMany(statements: { query: string; values: SqlValue[] }[]): Promise<{ rowsAffected: number }[]>;
  select(query: string, values: SqlValue[]): Promise<SqlRow[]>;
  /** Closes every database the plugin holds. */
  close(): Promise<void>;
}

export type OpenSqlConnection = (url: string) => Promise<SqlConnection>;

/** The plugin's page-side interface is a separate chunk, loaded only inside the desktop shell. */
const openThroughPlugin: OpenSqlConnection = async (url) => {
  const { SqlDatabase } = await import("../platform/sql");
  const db = await SqlDatabase.load(url);
  // Parameters cross the command channel as JSON; the page binds no byte values.
  type PluginValues = Parameters<typeof db.execute>[1];
  return {
    execute: (query, values) => db.execute(query, values as PluginValues),
    executeMany: (statements) => db.executeMany(statements as Parameters<typeof db.executeMany>[0]),
    select: (query, values) => db.select<SqlRow>(query, values as PluginValues),
    close: () => db.close(),
  };
};

/** A failure that names a fault of the database file becomes its typed error. */
const naming = <T>(work: Promise<T>): Promise<T> =>
  work.catch((rejection: unknown) => {
    throw asDatabaseFault(rejection);
  });

/**
 * The database client of the desktop shell: one load, then every statement of the page runs
 * strictly one after another in the order it was issued. A failed statement rejects only its own
 * call and never blocks the ones behind it.
 */
export async function createDesktopClient(url: string, open: OpenSqlConnection = openThroughPlugin): Promise<DbClient> {
  const connection = await naming(open(url));
  const enqueue = createSerialQueue();
  return {
    execute: (query, values) =>
      enqueue(async () => {
        const { rowsAffected } = await naming(connection.execute(query, toSqlValues(values)));
        return { rowsAffected };
      }),
    executeMany: (statements) =>
      enqueue(async () => {
        const answers = await naming(
          connection.executeMany(statements.map(({ query, values }) => ({ query, values: toSqlValues(values) }))),
        );
        return answers.map(({ rowsAffected }) => ({ rowsAffected }));
      }),
    select: <Row extends object = SqlRow>(query: string, values?: Parameters<DbClient["select"]>[1]) =>
      enqueue(async () => (await naming(connection.select(query, toSqlValues(values)))) as unknown as Row[]),
    close: () => enqueue(() => connection.close()),
  };
}
