import { beforeAll, describe, expect, it, vi } from "vitest";
import type { SqlJsStatic } from "sql.js";
import { executeEach, type DbClient } from "./dbClient";
import { runMigrations } from "./migrate";
import { FRESH_SCHEMA, migrations, type Migration } from "./migrations/schema";
import { createSqlJsClient } from "./sqlJsClient";
import { templateV4 } from "../model/testdata/oldTemplates";
import { loadTestEngine } from "./testing/sqlJsEngine";

let engine: SqlJsStatic;
beforeAll(async () => {
  engine = await loadTestEngine();
});

const upTo = (version: number): Migration[] => migrations.filter((m) => m.version <= version);
const LATEST = migrations.at(-1)!.version;

async function freshDb(version?: number): Promise<DbClient> {
  const db = createSqlJsClient(engine);
  if (version !== undefined) await runMigrations(db, upTo(version));
  return db;
}

async function columns(db: DbClient, table: string): Promise<string[]> {
  const rows = await db.select<{ name: string; type: string; notnull: number; dflt_value: string | null; pk: number }>(
    `PRAGMA table_info(${table})`,
  );
  return rows.map((c) => `${c.name} ${c.type}${c.notnull ? " NOT NULL" : ""}${c.dflt_value !== null ? ` = ${c.dflt_value}` : ""}${c.pk ? ` pk${c.pk}` : ""}`);
}

/** `db` calling `each` with every statement it is asked to execute, alone or among many, before it runs. */
function watched(db: DbClient, each: (query: string) => void): DbClient {
  const execute: DbClient["execute"] = async (query, values) => {
    each(query);
    return db.execute(query, values);
  };
  return { ...db, execute, executeMany: (statements) => executeEach(execute, statements) };
}

const ledger = (db: DbClient) =>
  db.select<{ version: number; name: string }>("SELECT version, name FROM schema_migrations ORDER BY version");

describe("the schema built from an empty database", () => {
  it("reaches the latest version with one ledger row per migration and every table in its final form", async () => {
    const db = await freshDb();
    expect(await runMigrations(db)).toBe(LATEST);
    expect((await ledger(db)).map((row) => [row.version, row.name])).toEqual(
      migrations.map((m) => [m.version, m.name]),
    );
    expect((await ledger(db))[7]!.name).toBe("templates: backup, then languages per field (template schema v5)");

    expect(await columns(db, "templates")).toEqual([
      "id TEXT pk1",
      "name TEXT NOT NULL",
      "bank_name TEXT NOT NULL = ''",
      "bank_color TEXT NOT NULL = '#6b7280'",
      "user_image_asset_id TEXT",
      "width_mm REAL NOT NULL",
      "height_mm REAL NOT NULL",
      "background_asset_id TEXT",
      "keep_clear_json TEXT NOT NULL = '[]'",
      "fields_json TEXT NOT NULL = '[]'",
      "schema_version INTEGER NOT NULL",
      "created_at TEXT NOT NULL",
      "updated_at TEXT NOT NULL",
      "user_image_source_asset_id TEXT",
      "user_image_crop_json TEXT",
      "bank_shape TEXT NOT NULL = 'square'",
      "bank_initials TEXT",
      "languages TEXT NOT NULL = 'both'",
      "arabic_digits TEXT NOT NULL = 'arabic'",
    ]);
    expect(await columns(db, "cheques")).toEqual([
      "id TEXT pk1",
      "batch_id TEXT",
      "template_id TEXT NOT NULL",
      "template_snapshot_json TEXT NOT NULL",
      "values_json TEXT NOT NULL",
      "serial_no TEXT",
      "status TEXT NOT NULL",
      "printed_at TEXT",
      "printer_name TEXT",
      "output_path TEXT",
      "payee TEXT NOT NULL = ''",
      "amount REAL NOT NULL = 0",
      "cheque_date TEXT NOT NULL = ''",
      "created_at TEXT NOT NULL",
      "language TEXT",
      "batch_row TEXT",
      "sent_at TEXT",
      "batch_pos INTEGER",
    ]);
    expect(await columns(db, "assets")).toEqual([
      "id TEXT pk1",
      "kind TEXT NOT NULL",
      "file_path TEXT NOT NULL",
      "w_px INTEGER",
      "h_px INTEGER",
    ]);
    expect(await columns(db, "payees")).toEqual([
      "id TEXT pk1",
      "name TEXT NOT NULL",
      "short_name TEXT",
      "default_memo TEXT",
      "last_used_at TEXT",
    ]);
    expect(await columns(db, "batches")).toEqual([
      "id TEXT pk1",
      "template_id TEXT NOT NULL",
      "source TEXT NOT NULL",
      "source_name TEXT",
      "created_at TEXT NOT NULL",
      "total REAL NOT NULL = 0",
    ]);
    expect(await columns(db, "printer_profiles")).toEqual([
      "printer_name TEXT pk1",
      "offset_x_mm REAL NOT NULL = 0",
      "offset_y_mm REAL NOT NULL = 0",
      "scale_x REAL NOT NULL = 100",
      "scale_y REAL NOT NULL = 100",
      "page_mode TEXT NOT NULL = 'cheque'",
      "rotation INTEGER NOT NULL = 0",
      "registration TEXT NOT NULL = 'top_left'",
    ]);
    expect(await columns(db, "settings")).toEqual(["key TEXT pk1", "value TEXT NOT NULL"]);
    expect(await columns(db, "template_backups")).toEqual([
      "template_id TEXT NOT NULL pk1",
      "schema_version INTEGER NOT NULL pk2",
      "reason TEXT NOT NULL pk3",
      "row_json TEXT NOT NULL",
      "backed_up_at TEXT NOT NULL",
    ]);
    expect(await columns(db, "print_adjustments")).toEqual([
      "printer_name TEXT NOT NULL pk1",
      "template_id TEXT NOT NULL pk2",
      "offset_x_mm REAL NOT NULL = 0",
      "offset_y_mm REAL NOT NULL = 0",
      "scale_x REAL NOT NULL = 100",
      "scale_y REAL NOT NULL = 100",
      "updated_at TEXT NOT NULL",
    ]);
    expect(await columns(db, "printer_setup")).toEqual([
      "printer_name TEXT pk1",
      "face TEXT",
      "test_printed_at TEXT",
      "corrections_saved_at TEXT",
      "updated_at TEXT NOT NULL",
    ]);
    expect(await columns(db, "schema_migrations")).toEqual([
      "version INTEGER pk1",
      "name TEXT NOT NULL",
      "applied_at TEXT NOT NULL",
    ]);

    const indexes = await db.select<{ name: string; tbl_name: string }>(
      "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%' ORDER BY name",
    );
    expect(indexes.map((i) => `${i.tbl_name}.${i.name}`)).toEqual([
      "cheques.cheques_batch",
      "cheques.cheques_batch_created",
      "cheques.cheques_batch_list",
      "cheques.cheques_created",
      "cheques.cheques_date",
      "cheques.cheques_list",
      "cheques.cheques_search",
      "cheques.cheques_status",
      "cheques.cheques_template",
      "cheques.cheques_template_created",
      "payees.payees_name",
    ]);
    // The amount as searched and totalled is computed by SQLite, never written: table_info leaves
    // such columns out, so the stored columns above keep their order.
    expect(
      (await db.select<{ name: string; hidden: number }>("PRAGMA table_xinfo(cheques)")).filter((c) => c.hidden).map((c) => c.name),
    ).toEqual(["amount_text", "amount_minor"]);
    expect((await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name")).map((t) => t.name)).toEqual([
      "cheques_totals_delete",
      "cheques_totals_insert",
      "cheques_totals_update",
    ]);
    const tables = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    expect(tables.map((t) => t.name)).not.toContain("cheques_new");

    // A new database holds no data and no corrections notice.
    expect(await db.select("SELECT * FROM batches")).toEqual([]);
    expect(await db.select("SELECT * FROM settings")).toEqual([]);
  });

  // The fixed schema must not drift from the migrations: whatever way a database was made, the
  // program meets the same tables, columns, checks, indexes, triggers, ledger and rows.
  const madeOf = async (db: DbClient) => {
    // ALTER TABLE and RENAME leave their marks on the stored text (a column list run on after its
    // closing line, a quoted name); they change nothing the schema means.
    const normalised = (sql: string | null) =>
      sql
        ?.replace(/"(\w+)"/g, "$1")
        .replace(/\s+/g, " ")
        .replace(/ ?([(),]) ?/g, "$1");
    const objects = await db.select<{ type: string; name: string; tbl_name: string; sql: string | null }>(
      "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name",
    );
    const rows: Record<string, unknown[]> = {};
    for (const { name } of objects.filter((o) => o.type === "table" && o.name !== "schema_migrations"))
      rows[name] = await db.select(`SELECT * FROM ${name} ORDER BY 1`);
    return {
      objects: objects.map((o) => ({ ...o, sql: normalised(o.sql) })),
      columns: await Promise.all(objects.filter((o) => o.type === "table").map((o) => db.select(`PRAGMA table_xinfo(${o.name})`))),
      ledger: (await ledger(db)).map((row) => [row.version, row.name]),
      rows,
      userVersion: await db.select("PRAGMA user_version"),
    };
  };
  const stepwise = async (list: readonly Migration[]) => {
    const db = await freshDb(1);
    for (const migration of list.slice(1)) await runMigrations(db, list.filter((m) => m.version <= migration.version), () => "now");
    return db;
  };

  it("made from the fixed schema matches a database brought up migration by migration, data repairs run", async () => {
    expect(FRESH_SCHEMA.version).toBe(LATEST);
    const fixed = await freshDb();
    const statements: string[] = [];
    await runMigrations(watched(fixed, (query) => statements.push(query)));
    expect(statements.filter((q) => /^(ALTER|DROP|INSERT INTO cheques_new)/.test(q))).toEqual([]);
    expect(await madeOf(fixed)).toEqual(await madeOf(await stepwise(migrations)));
  });

  it("takes the migrations after the fixed schema on top of it, their data repairs included", async () => {
    const later: Migration = {
      version: LATEST + 1,
      name: "a later one",
      statements: ["ALTER TABLE payees ADD COLUMN note TEXT NULL"],
      run: (db, at) => db.execute("INSERT INTO settings (key, value) VALUES ('later', ?)", [at]),
    };
    const list = [...migrations, later];
    const fixed = await freshDb();
    expect(await runMigrations(fixed, list, () => "now")).toBe(LATEST + 1);
    expect(await fixed.select("SELECT key, value FROM settings")).toEqual([{ key: "later", value: "now" }]);
    expect(await madeOf(fixed)).toEqual(await madeOf(await stepwise(list)));
  });

  it("keeps the checks of the final schema", async () => {
    const db = await freshDb(LATEST);
    const cheque = (status: string) =>
      db.execute(
        "INSERT INTO cheques (id, template_id, template_snapshot_json, values_json, status, created_at) VALUES (?, 't', '{}', '{}', ?, 'now')",
        [status, status],
      );
    await expect(cheque("exported_pdf")).resolves.toEqual({ rowsAffected: 1 });
    await expect(cheque("lost")).rejects.toThrow(/CHECK/);
    await expect(
      db.execute("INSERT INTO printer_setup (printer_name, face, updated_at) VALUES ('P', 'sideways', 'now')"),
    ).rejects.toThrow(/CHECK/);
    await expect(
      db.execute("INSERT INTO printer_profiles (printer_name, rotation) VALUES ('P', 45)"),
    ).rejects.toThrow(/CHECK/);
    await expect(db.execute("INSERT INTO assets (id, kind, file_path) VALUES ('a', 'pdf', 'x')")).rejects.toThrow(/CHECK/);
  });
});

describe("running the migrations again", () => {
  it("applies nothing to a database already at the latest version", async () => {
    const db = await freshDb(LATEST);
    const seen: string[] = [];
    expect(await runMigrations(watched(db, (query) => seen.push(query)))).toBe(LATEST);
    expect(seen).toEqual([expect.stringMatching(/^CREATE TABLE IF NOT EXISTS schema_migrations/)]);
    expect(await ledger(db)).toHaveLength(LATEST);
  });

  it("accepts a ledger written by a newer program and runs nothing", async () => {
    const db = await freshDb(LATEST);
    await db.execute("INSERT INTO schema_migrations VALUES (?, 'from the future', 'now')", [LATEST + 1]);
    const seen: string[] = [];
    expect(await runMigrations(watched(db, (query) => seen.push(query)))).toBe(LATEST + 1);
    expect(seen).toHaveLength(1);
    expect(await ledger(db)).toHaveLength(LATEST + 1);
  });

  // Two copies of the program started at once on one data folder: the other copy takes the write
  // lock first, between this runner's first read of the ledger and its own transaction.
  it.each([
    ["everything", LATEST],
    ["up to version 4", 4],
  ])("skips what another copy applied meanwhile (%s)", async (_, applied) => {
    const db = await freshDb();
    let raced = false;
    const racing: DbClient = {
      ...db,
      async execute(query, values) {
        if (query === "BEGIN IMMEDIATE" && !raced) {
          raced = true;
          await runMigrations(db, upTo(applied), () => "the other copy");
        }
        return db.execute(query, values);
      },
    };
    expect(await runMigrations(racing, migrations, () => "this copy")).toBe(LATEST);
    const rows = await db.select<{ version: number; applied_at: string }>(
      "SELECT version, applied_at FROM schema_migrations ORDER BY version",
    );
    expect(rows.map((row) => row.version)).toEqual(migrations.map((m) => m.version));
    expect(rows.filter((row) => row.applied_at === "the other copy")).toHaveLength(applied);
  });
});

describe("a migration that fails", () => {
  it("between DROP and RENAME leaves the cheques table and the previous version", async () => {
    const db = await freshDb(2);
    await db.execute(
      "INSERT INTO cheques (id, template_id, template_snapshot_json, values_json, status, payee, created_at) VALUES ('c1', 't', '{}', '{}', 'printed', 'Ali', 'now')",
    );
    const crashing = watched(db, (query) => {
      if (query.startsWith("ALTER TABLE cheques_new RENAME")) throw new Error("power cut");
    });
    await expect(runMigrations(crashing)).rejects.toThrow("power cut");
    expect((await ledger(db)).map((row) => row.version)).toEqual([1, 2]);
    expect(await db.select("SELECT id, payee FROM cheques")).toEqual([{ id: "c1", payee: "Ali" }]);
    expect(await db.select("SELECT name FROM sqlite_master WHERE name = 'cheques_new'")).toEqual([]);

    // The next start applies the migration from its first statement and keeps the row.
    expect(await runMigrations(db)).toBe(LATEST);
    expect(await db.select("SELECT id, output_path, language FROM cheques")).toEqual([
      { id: "c1", output_path: null, language: null },
    ]);
  });

  it("on a new database leaves it empty, and the next start makes it whole", async () => {
    const db = await freshDb();
    const statements: string[] = [];
    const failing = watched(db, (query) => {
      statements.push(query);
      if (query.startsWith("CREATE TRIGGER")) throw new Error("power cut");
    });
    await expect(runMigrations(failing)).rejects.toThrow("power cut");
    expect(await ledger(db)).toEqual([]);
    expect(await db.select("SELECT name FROM sqlite_master WHERE name IN ('templates', 'cheques')")).toEqual([]);
    expect(statements.filter((query) => query.startsWith("BEGIN"))).toHaveLength(1);
    expect(await runMigrations(db)).toBe(LATEST);
  });

  it("whose hook throws leaves no partial change and no ledger row", async () => {
    const db = await freshDb(LATEST);
    const broken: Migration = {
      version: LATEST + 1,
      name: "half done",
      statements: ["CREATE TABLE extra (x TEXT)", "INSERT INTO settings (key, value) VALUES ('k', '1')"],
      run: async () => {
        throw new Error("hook failed");
      },
    };
    await expect(runMigrations(db, [...migrations, broken])).rejects.toThrow("hook failed");
    expect(await ledger(db)).toHaveLength(LATEST);
    expect(await db.select("SELECT name FROM sqlite_master WHERE name = 'extra'")).toEqual([]);
    expect(await db.select("SELECT * FROM settings")).toEqual([]);
    // Nothing is left open: the next statement commits by itself.
    await db.execute("INSERT INTO settings (key, value) VALUES ('after', '1')");
    expect(await db.select("SELECT key FROM settings")).toEqual([{ key: "after" }]);
  });
});

interface ChequeSeed {
  id: string;
  template?: string;
  batch?: string | null;
  path?: string | null;
  at: string;
  payee: string;
  amount?: number;
  date?: string;
}

async function addCheques(db: DbClient, seeds: readonly ChequeSeed[]): Promise<void> {
  for (const s of seeds) {
    await db.execute(
      `INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, output_path, payee, amount, cheque_date, created_at)
VALUES (?, ?, ?, '{}', '{}', ?, ?, ?, ?, ?, ?)`,
      [s.id, s.batch ?? null, s.template ?? "t1", s.path ? "exported_pdf" : "printed", s.path ?? null, s.payee, s.amount ?? 100, s.date ?? "2025-03-01", s.at],
    );
  }
}

const batchOf = async (db: DbClient) =>
  Object.fromEntries(
    (await db.select<{ id: string; batch_id: string | null }>("SELECT id, batch_id FROM cheques ORDER BY id")).map((r) => [r.id, r.batch_id]),
  );

describe("recovering batch PDF exports (from version 6)", () => {
  it("groups exports of one file 3 s apart, not 6 s apart nor identical cheques", async () => {
    const db = await freshDb(6);
    await addCheques(db, [
      // Same file and template, 3 s apart, different payees: one recovered batch.
      { id: "a1", path: "C:\\Users\\me\\March run.PDF", at: "2025-03-01T09:30:00.000Z", payee: "Ali", amount: 12.5 },
      { id: "a2", path: "C:\\Users\\me\\March run.PDF", at: "2025-03-01T09:30:03.000Z", payee: "Sara", amount: 7.25 },
      // 6 s apart: two groups of one, left alone.
      { id: "b1", path: "/home/me/b.pdf", at: "2025-03-01T10:00:00.000Z", payee: "Ali" },
      { id: "b2", path: "/home/me/b.pdf", at: "2025-03-01T10:00:06.000Z", payee: "Sara" },
      // Identical payee, date and amount: no group.
      { id: "c1", path: "/home/me/c.pdf", at: "2025-03-01T11:00:00.000Z", payee: "Omar" },
      { id: "c2", path: "/home/me/c.pdf", at: "2025-03-01T11:00:01.000Z", payee: "Omar" },
    ]);
    expect(await runMigrations(db)).toBe(LATEST);
    expect(await batchOf(db)).toEqual({ a1: "recovered-a1", a2: "recovered-a1", b1: null, b2: null, c1: null, c2: null });
    expect(await db.select("SELECT * FROM batches")).toEqual([
      { id: "recovered-a1", template_id: "t1", source: "manual", source_name: "March run", created_at: "2025-03-01T09:30:00.000Z", total: 19.75 },
    ]);
    // A database in use gets the corrections notice even without corrections.
    const [notice] = await db.select<{ value: string }>("SELECT value FROM settings WHERE key = 'print.correctionsReset'");
    expect(JSON.parse(notice!.value)).toMatchObject({ printers: [], dismissedAt: null });
  });

  it("attaches a group to the nearest existing batch of its template holding all its cheques", async () => {
    const db = await freshDb(6);
    await db.execute(
      `INSERT INTO batches (id, template_id, source, created_at) VALUES
 ('far', 't1', 'excel', '2025-02-01T00:00:00.000Z'),
 ('near', 't1', 'excel', '2025-03-01T09:00:00.000Z'),
 ('partial', 't1', 'excel', '2025-03-01T09:29:00.000Z'),
 ('recovered-old', 't1', 'manual', '2025-03-01T09:30:00.000Z')`,
    );
    const both = (batch: string, id: string) => [
      { id: `${id}-ali`, batch, at: "2025-03-01T08:00:00.000Z", payee: "Ali", amount: 12.5 },
      { id: `${id}-sara`, batch, at: "2025-03-01T08:00:00.000Z", payee: "Sara", amount: 7.25 },
    ];
    await addCheques(db, [
      ...both("far", "far"),
      ...both("near", "near"),
      ...both("recovered-old", "rec"),
      { id: "partial-ali", batch: "partial", at: "2025-03-01T08:00:00.000Z", payee: "Ali", amount: 12.5 },
      { id: "x1", path: "/p/run.pdf", at: "2025-03-01T09:30:00.000Z", payee: "Ali", amount: 12.5 },
      { id: "x2", path: "/p/run.pdf", at: "2025-03-01T09:30:02.000Z", payee: "Sara", amount: 7.25 },
    ]);
    await runMigrations(db);
    const batches = await batchOf(db);
    expect([batches.x1, batches.x2]).toEqual(["near", "near"]);
    expect(await db.select("SELECT id FROM batches WHERE id LIKE 'recovered-x%'")).toEqual([]);
  });
});

describe("resetting printer corrections (from version 9)", () => {
  it("zeroes corrections, moves every profile to the centred A4 page and names the printers", async () => {
    const db = await freshDb(9);
    await db.execute(
      `INSERT INTO printer_profiles (printer_name, offset_x_mm, rotation, registration) VALUES
 ('Office', 1.5, 0, 'top_left'), ('Side', 0, 90, 'bottom_right')`,
    );
    await db.execute(
      "INSERT INTO print_adjustments (printer_name, template_id, scale_y, updated_at) VALUES ('Back', 't1', 98, 'x'), ('Side', 't1', 100, 'x')",
    );
    await runMigrations(db, migrations, () => "2025-03-01T09:30:00.000Z");
    expect(await db.select("SELECT * FROM printer_profiles ORDER BY printer_name")).toEqual([
      { printer_name: "Office", offset_x_mm: 0, offset_y_mm: 0, scale_x: 100, scale_y: 100, page_mode: "a4_center", rotation: 0, registration: "top_left" },
      { printer_name: "Side", offset_x_mm: 0, offset_y_mm: 0, scale_x: 100, scale_y: 100, page_mode: "a4_center", rotation: 90, registration: "bottom_right" },
    ]);
    expect(await db.select("SELECT printer_name, scale_y FROM print_adjustments ORDER BY printer_name")).toEqual([
      { printer_name: "Back", scale_y: 100 },
      { printer_name: "Side", scale_y: 100 },
    ]);
    const [notice] = await db.select<{ value: string }>("SELECT value FROM settings WHERE key = 'print.correctionsReset'");
    expect(JSON.parse(notice!.value)).toEqual({ at: expect.any(String), printers: ["Back", "Office"], dismissedAt: null });
  });
});

describe("backing up old templates (migration 8)", () => {
  const templateRow = (id: string, fieldsJson: string) =>
    `INSERT INTO templates (id, name, width_mm, height_mm, fields_json, schema_version, created_at, updated_at)
VALUES ('${id}', 'Old', 175, 80, '${fieldsJson}', 4, 'then', 'then')`;

  it("keeps one backup of a template that cannot be converted, however often it runs", async () => {
    const db = await freshDb(7);
    await db.execute(templateRow("broken", "[{"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await runMigrations(db, upTo(8))).toBe(8);
    expect(warn).toHaveBeenCalledWith(
      "templates: broken could not be upgraded; its backup is kept and the row is left as it is",
      expect.any(Error),
    );
    // Run migration 8 again as a restart after a later failure would.
    await db.execute("DELETE FROM schema_migrations WHERE version = 8");
    expect(await runMigrations(db, upTo(8))).toBe(8);
    warn.mockRestore();

    const backups = await db.select<{ template_id: string; schema_version: number; reason: string; row_json: string }>(
      "SELECT template_id, schema_version, reason, row_json FROM template_backups",
    );
    expect(backups).toHaveLength(1);
    expect(backups[0]).toMatchObject({ template_id: "broken", schema_version: 4, reason: "before-0.2.2" });
    expect(JSON.parse(backups[0]!.row_json)).toMatchObject({ id: "broken", fields_json: "[{", schema_version: 4 });
    expect(await db.select("SELECT schema_version, fields_json FROM templates")).toEqual([{ schema_version: 4, fields_json: "[{" }]);
  });

  it("rewrites a version-4 template in the current version after backing it up once", async () => {
    const db = await freshDb(7);
    const t = templateV4;
    await db.execute(
      `INSERT INTO templates (id, name, bank_name, bank_color, width_mm, height_mm, keep_clear_json, fields_json, schema_version, created_at, updated_at, bank_shape, bank_initials, languages)
VALUES (?, ?, ?, ?, ?, ?, '[]', ?, 4, ?, ?, ?, ?, ?)`,
      [t.id, t.name, t.bankName, t.bankColor, t.widthMm, t.heightMm, JSON.stringify(t.fields), t.createdAt, t.updatedAt, t.bankShape, t.bankInitials, t.languages],
    );
    expect(await runMigrations(db, upTo(8), () => "2025-03-01T09:30:00.000Z")).toBe(8);
    const [row] = await db.select<{ schema_version: number; languages: string; arabic_digits: string; fields_json: string }>(
      "SELECT schema_version, languages, arabic_digits, fields_json FROM templates",
    );
    expect(row).toMatchObject({ schema_version: 6, languages: "ar", arabic_digits: "arabic" });
    const fields = JSON.parse(row!.fields_json) as { id: string; digits: string; source: unknown }[];
    expect(fields.map((f) => f.id)).toEqual(["amount_1", "city_1", "memo_1"]);
    expect(fields[1]!.source).toEqual({ kind: "fixed", value: "Cairo" });

    await db.execute("DELETE FROM schema_migrations WHERE version = 8");
    await runMigrations(db, upTo(8));
    expect(await db.select("SELECT template_id, schema_version, reason, backed_up_at FROM template_backups")).toEqual([
      { template_id: "tpl-v4", schema_version: 4, reason: "before-0.2.2", backed_up_at: "2025-03-01T09:30:00.000Z" },
    ]);
  });
});

describe("the row positions of batch cheques (from version 12)", () => {
  it("keeps every cheque, takes a batch cheque's position from its instalment number, and lists a batch in row order", async () => {
    const db = await freshDb(12);
    const values = (n: number | null) => JSON.stringify({ payee: "P", amount: "1.00", date: "2025-03-01", fields: {}, overrides: {}, instalment: n === null ? null : { n, total: 3 } });
    // One part of a batch, written in one millisecond, its random ids against its row order.
    for (const [id, batch, n] of [
      ["c9", "b1", 1],
      ["c1", "b1", 3],
      ["c5", "b1", 2],
      ["s1", null, null],
      ["u1", "b2", null],
    ] as const) {
      await db.execute(
        "INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, amount, created_at) VALUES (?, ?, 't', '{}', ?, 'printed', 1, '2025-03-01T09:00:00.000Z')",
        [id, batch, values(n)],
      );
    }
    expect(await runMigrations(db)).toBe(LATEST);
    expect(await db.select("SELECT id, batch_pos FROM cheques ORDER BY id")).toEqual([
      { id: "c1", batch_pos: 3 },
      { id: "c5", batch_pos: 2 },
      { id: "c9", batch_pos: 1 },
      { id: "s1", batch_pos: null },
      { id: "u1", batch_pos: null },
    ]);
    expect(await db.select("SELECT id FROM cheques INDEXED BY cheques_batch_created WHERE batch_id = 'b1' ORDER BY created_at, batch_pos, id")).toEqual([
      { id: "c9" },
      { id: "c5" },
      { id: "c1" },
    ]);
  });
});
