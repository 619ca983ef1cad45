// The database file as the real program leaves it in the user's data folder: the first start builds
// the whole schema, the next start finds it current and changes nothing. Read from outside with the
// sqlite3 tool, as a support engineer would.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { migrations } from "@/app/data/migrations/schema";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

interface LedgerRow {
  version: number;
  name: string;
  applied_at: string;
}

function readLedger(database: string): LedgerRow[] {
  const query = "SELECT version, name, applied_at FROM schema_migrations ORDER BY version";
  const out = execFileSync("sqlite3", ["-bail", "-json", database, query], { encoding: "utf8" });
  return out.trim() === "" ? [] : (JSON.parse(out) as LedgerRow[]);
}

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

describe("the database file in the data folder", () => {
  it("reaches the latest version on a fresh folder, and a second start migrates nothing", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    const database = join(session.folder, "config", "com.tallyquill.app", "tallyquill.db");
    expect(existsSync(database)).toBe(true);

    const first = readLedger(database);
    expect(first.map(({ version, name }) => [version, name])).toEqual(migrations.map(({ version, name }) => [version, name]));
    expect(first).toHaveLength(migrations.length);
    expect(first.at(-1)?.version).toBe(migrations.at(-1)?.version);
    // Opened in write-ahead-logging mode, which the file itself remembers.
    expect(execFileSync("sqlite3", [database, "PRAGMA journal_mode"], { encoding: "utf8" }).trim()).toBe("wal");

    // The same data folder, a new program.
    const folder = session.folder;
    await session.dispose({ keepFolder: true });
    session = await launchDesktop({ folder });
    const stderr = await session.waitForStderr(READY);
    expect(stderr).not.toContain("startup failed");
    expect(readLedger(database)).toEqual(first);
  });
});
