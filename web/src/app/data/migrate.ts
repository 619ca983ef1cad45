import type { DbClient } from "./dbClient";
import { FRESH_SCHEMA, migrations, type FreshSchema, type Migration } from "./migrations/schema";

const CREATE_LEDGER =
  "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)";

/**
 * Runs `work` inside one transaction, so that it takes effect whole or not at all. Without it, a
 * failure between a table's DROP and the RENAME of its copy would lose the table. BEGIN IMMEDIATE
 * takes the write lock at once rather than failing half way on a lock upgrade.
 */
async function inTransaction(db: DbClient, work: () => Promise<void>): Promise<void> {
  await db.execute("BEGIN IMMEDIATE");
  try {
    await work();
    await db.execute("COMMIT");
  } catch (error) {
    // SQLite may already have rolled back by itself; the first failure is the one worth reporting.
    await db.execute("ROLLBACK").catch(() => undefined);
    throw error;
  }
}

async function appliedVersion(db: DbClient): Promise<number> {
  const [ledger] = await db.select<{ v: number | null }>("SELECT MAX(version) AS v FROM schema_migrations");
  return Number(ledger?.v ?? 0);
}

/**
 * Brings the database to the newest schema and answers the version reached. Each migration
 * (statements, hook and ledger row) is applied whole or not at all. A new database is made whole in
 * one transaction from `fresh` when `list` reaches its version (the migrations after it, if any,
 * on top), else through every migration. A ledger above every known version (a newer program's
 * database) runs nothing and is accepted.
 *
 * Another copy of the program may be migrating the same file at the same time: the version read
 * before the write lock is only a hint, so each migration reads it again inside its own transaction
 * and skips what the other copy applied meanwhile.
 */
export async function runMigrations(
  db: DbClient,
  list: readonly Migration[] = migrations,
  now: () => string = () => new Date().toISOString(),
  fresh: FreshSchema = FRESH_SCHEMA,
): Promise<number> {
  await db.execute(CREATE_LEDGER);
  let current = await appliedVersion(db);
  const ordered = [...list].sort((a, b) => a.version - b.version);
  const apply = async (migration: Migration) => {
    const at = now();
    await db.executeMany(migration.statements.map((query) => ({ query })));
    if (migration.run) await migration.run(db, at);
    await db.execute("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)", [migration.version, migration.name, at]);
    current = migration.version;
  };
  if (current === 0) {
    // A new database holds nothing to keep: it is made whole in one transaction, which the disk
    // has to sync once rather than once per migration. Each call is a round trip to the host on the
    // way to the first screen, so the final schema is made directly, with its migrations recorded,
    // in one call; their data repairs have nothing to repair.
    await inTransaction(db, async () => {
      current = await appliedVersion(db);
      if (current === 0 && ordered.some((migration) => migration.version === fresh.version)) {
        const made = ordered.filter((migration) => migration.version <= fresh.version);
        const at = now();
        await db.executeMany([
          ...fresh.statements.map((query) => ({ query })),
          {
            query: `INSERT INTO schema_migrations (version, name, applied_at) VALUES ${made.map(() => "(?, ?, ?)").join(", ")}`,
            values: made.flatMap((migration) => [migration.version, migration.name, at]),
          },
        ]);
        current = fresh.version;
      }
      for (const migration of ordered) if (migration.version > current) await apply(migration);
    });
    return current;
  }
  for (const migration of ordered) {
    if (migration.version <= current) continue;
    await inTransaction(db, async () => {
      current = await appliedVersion(db);
      if (migration.version <= current) return;
      await apply(migration);
    });
  }
  return current;
}
