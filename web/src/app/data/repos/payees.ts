import type { DbClient } from "../dbClient";
import { chunks, containsPattern, placeholders, systemClock, type Clock } from "./shared";

export interface PayeeRecord {
  id: string;
  name: string;
  shortName: string | null;
  defaultMemo: string | null;
  lastUsedAt: string | null;
}

export interface PayeeUpdate {
  id: string;
  name: string;
  shortName: string | null;
  defaultMemo: string | null;
}

export interface PayeesRepo {
  /**
   * Payees whose name or short name contains the text (taken literally; ASCII letters in any
   * case): an exact name first, then the most recently used, the never-used last, ties by name.
   */
  search(text: string, limit?: number): Promise<PayeeRecord[]>;
  /** Records that a cheque to this payee was printed or exported now. */
  touch(name: string): Promise<void>;
  /** `touch` for each distinct name, all at one time, in a few statements. */
  touchMany(names: readonly string[]): Promise<void>;
  list(): Promise<PayeeRecord[]>;
  update(payee: PayeeUpdate): Promise<void>;
  remove(id: string): Promise<void>;
}

export const PAYEE_SEARCH_LIMIT = 20;

/** Names one statement touches at most: a batch of thousands of payees is a few trips, not thousands. */
const TOUCHES_PER_STATEMENT = 500;

interface PayeeRow {
  id: string;
  name: string;
  short_name: string | null;
  default_memo: string | null;
  last_used_at: string | null;
}

const payeeFromRow = (row: PayeeRow): PayeeRecord => ({
  id: row.id,
  name: row.name,
  shortName: row.short_name,
  defaultMemo: row.default_memo,
  lastUsedAt: row.last_used_at,
});

const SEARCH =
  "SELECT * FROM payees WHERE name LIKE ? ESCAPE '\\' OR IFNULL(short_name, '') LIKE ? ESCAPE '\\' " +
  "ORDER BY (TRIM(name) = ? COLLATE NOCASE) DESC, last_used_at IS NULL, last_used_at DESC, name LIMIT ?";

export function createPayeesRepo(db: DbClient, clock: Clock = systemClock): PayeesRepo {
  return {
    async search(text, limit = PAYEE_SEARCH_LIMIT) {
      const trimmed = text.trim();
      const pattern = containsPattern(trimmed);
      const rows = await db.select<PayeeRow>(SEARCH, [pattern, pattern, trimmed, limit]);
      return rows.map(payeeFromRow);
    },
    async touch(name) {
      const trimmed = name.trim();
      if (trimmed === "") return;
      await db.execute(
        "INSERT INTO payees (id, name, last_used_at) VALUES (?, ?, ?) " +
          "ON CONFLICT(name) DO UPDATE SET last_used_at = excluded.last_used_at",
        [clock.newId(), trimmed, clock.nowIso()],
      );
    },
    async touchMany(names) {
      const distinct = [...new Set(names.map((name) => name.trim()).filter((name) => name !== ""))];
      const now = clock.nowIso();
      for (const part of chunks(distinct, TOUCHES_PER_STATEMENT)) {
        await db.execute(
          `INSERT INTO payees (id, name, last_used_at) VALUES ${part.map(() => `(${placeholders(3)})`).join(", ")} ` +
            "ON CONFLICT(name) DO UPDATE SET last_used_at = excluded.last_used_at",
          part.flatMap((name) => [clock.newId(), name, now]),
        );
      }
    },
    async list() {
      return (await db.select<PayeeRow>("SELECT * FROM payees ORDER BY name")).map(payeeFromRow);
    },
    async update({ id, name, shortName, defaultMemo }) {
      await db.execute("UPDATE payees SET name = ?, short_name = ?, default_memo = ? WHERE id = ?", [
        name,
        shortName,
        defaultMemo,
        id,
      ]);
    },
    async remove(id) {
      await db.execute("DELETE FROM payees WHERE id = ?", [id]);
    },
  };
}
