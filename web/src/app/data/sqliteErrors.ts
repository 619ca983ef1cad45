/**
 * What kind of SQLite failure a rejected statement met, so that the screens can say it in the
 * user's language instead of passing on the database's own English. The host rejects with
 * "error returned from database: (code: N) message", N being SQLite's (possibly extended) result
 * code; the in-browser database throws errors carrying SQLite's message alone, so the well-known
 * messages are recognised too.
 */

export type SqliteErrorKind = "busy" | "full" | "readOnly" | "damaged" | "other";

// Primary result codes (the low byte of an extended code).
const KIND_BY_CODE: ReadonlyMap<number, SqliteErrorKind> = new Map([
  [5, "busy"], // SQLITE_BUSY
  [6, "busy"], // SQLITE_LOCKED
  [8, "readOnly"], // SQLITE_READONLY
  [11, "damaged"], // SQLITE_CORRUPT
  [13, "full"], // SQLITE_FULL
  [26, "damaged"], // SQLITE_NOTADB
]);

// SQLite's own texts for those codes, as its error messages begin.
const KIND_BY_MESSAGE: readonly [RegExp, SqliteErrorKind][] = [
  [/^database (table )?is locked/, "busy"],
  [/^database or disk is full/, "full"],
  [/^attempt to write a readonly database/, "readOnly"],
  [/^(database disk image is malformed|file is not a database)/, "damaged"],
];

const HOST_ERROR = /^error returned from database: \(code: (\d+)\) ?(.*)$/s;

function messageOf(error: unknown): string | null {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return null;
}

/** The kind of SQLite failure named by a rejection; null when it is not a database failure at all. */
export function sqliteErrorKind(error: unknown): SqliteErrorKind | null {
  const message = messageOf(error);
  if (message === null) return null;
  const host = HOST_ERROR.exec(message);
  if (host) return KIND_BY_CODE.get(Number(host[1]) & 0xff) ?? "other";
  for (const [pattern, kind] of KIND_BY_MESSAGE) if (pattern.test(message)) return kind;
  return null;
}
