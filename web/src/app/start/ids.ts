/** A random version-4 UUID from the platform's cryptographic generator: every record id. */
export function newId(): string {
  return crypto.randomUUID();
}

/** The current time in UTC, ISO 8601 with milliseconds ("2026-01-31T08:05:09.120Z"): every record time. */
export function nowIso(): string {
  return new Date().toISOString();
}
