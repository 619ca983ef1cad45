// Writes into the program's database while the program is closed: the statements the page's own
// repositories run, recorded, then run by Python's sqlite3 on the file.
import { execFileSync } from "node:child_process";
import type { DbClient, SqlParam } from "@/app/data/dbClient";
import { createTemplatesRepo } from "@/app/data/repos/templates";
import type { Template } from "@/app/model/template";

/** A database client that only records what it is asked to run; `runOn` runs it on a file. */
export function recordingDb(): { client: DbClient; runOn(databaseFile: string): void } {
  const calls: { query: string; params: SqlParam[] }[] = [];
  const client = {
    execute: async (query: string, params: SqlParam[] = []) => {
      calls.push({ query, params });
      return { rowsAffected: 1, lastInsertId: null };
    },
    select: async () => [],
  } as unknown as DbClient;
  const script = "import json, sqlite3, sys\ncon = sqlite3.connect(sys.argv[1])\nfor call in json.load(sys.stdin):\n    con.execute(call['query'], call['params'])\ncon.commit()\n";
  return {
    client,
    runOn(databaseFile) {
      execFileSync("python3", ["-c", script, databaseFile], { input: JSON.stringify(calls) });
    },
  };
}

export async function storeTemplate(databaseFile: string, template: Template): Promise<void> {
  const db = recordingDb();
  await createTemplatesRepo(db.client).save(template);
  db.runOn(databaseFile);
}
