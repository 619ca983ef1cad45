import { describe, expect, it } from "vitest";
import { sqliteErrorKind } from "./sqliteErrors";

const host = (code: number, message: string) => `error returned from database: (code: ${code}) ${message}`;

describe("sqliteErrorKind", () => {
  it.each([
    ["busy, from the host", host(5, "database is locked"), "busy"],
    ["a locked table", host(6, "database table is locked"), "busy"],
    ["busy, an extended code", host(517, "database is locked"), "busy"],
    ["a full disk", host(13, "database or disk is full"), "full"],
    ["a read-only file", host(8, "attempt to write a readonly database"), "readOnly"],
    ["a read-only file moved away (extended)", host(1032, "attempt to write a readonly database"), "readOnly"],
    ["damaged", host(11, "database disk image is malformed"), "damaged"],
    ["not a database", host(26, "file is not a database"), "damaged"],
    ["a constraint", host(1555, "UNIQUE constraint failed: cheques.id"), "other"],
    ["the in-browser database, locked", new Error("database is locked"), "busy"],
    ["the in-browser database, full", new Error("database or disk is full"), "full"],
    ["the in-browser database, damaged", new Error("database disk image is malformed"), "damaged"],
    ["a refused statement", "SqlRefused", null],
    ["any other error", new Error("print cancelled"), null],
    ["a message that only mentions a lock", "the file is locked by another program", null],
    ["nothing", undefined, null],
  ])("%s", (_, error, kind) => {
    expect(sqliteErrorKind(error)).toBe(kind);
  });
});
