import type { DbClient } from "../dbClient";

/** One JSON value per key; a value that does not parse reads as absent, never as an error. */
export interface SettingsRepo {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  all(): Promise<Record<string, unknown>>;
  remove(key: string): Promise<void>;
}

const ABSENT = Symbol("absent");

function parseValue(text: unknown): unknown {
  try {
    return JSON.parse(String(text));
  } catch {
    return ABSENT;
  }
}

export function createSettingsRepo(db: DbClient): SettingsRepo {
  return {
    async get(key) {
      const [row] = await db.select<{ value: string }>("SELECT value FROM settings WHERE key = ?", [key]);
      if (!row) return undefined;
      const value = parseValue(row.value);
      return value === ABSENT ? undefined : value;
    },
    async set(key, value) {
      const text = JSON.stringify(value);
      if (text === undefined) throw new TypeError(`settings: the value of ${key} cannot be stored as JSON`);
      await db.execute(
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        [key, text],
      );
    },
    async all() {
      const rows = await db.select<{ key: string; value: string }>("SELECT key, value FROM settings");
      const out: Record<string, unknown> = {};
      for (const row of rows) {
        const value = parseValue(row.value);
        // Own data properties only: a key named "__proto__" must not reach the prototype.
        if (value !== ABSENT) Object.defineProperty(out, row.key, { value, enumerable: true, writable: true, configurable: true });
      }
      return out;
    },
    async remove(key) {
      await db.execute("DELETE FROM settings WHERE key = ?", [key]);
    },
  };
}
