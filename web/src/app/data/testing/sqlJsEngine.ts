import initSqlJs from "sql.js";
import type { SqlJsStatic } from "sql.js";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";

let engine: Promise<SqlJsStatic> | undefined;

/** The sql.js engine for tests in Node, its wasm file read from the installed package. */
export function loadTestEngine(): Promise<SqlJsStatic> {
  const dist = dirname(createRequire(import.meta.url).resolve("sql.js"));
  engine ??= initSqlJs({ locateFile: (file: string) => join(dist, file) });
  return engine;
}
