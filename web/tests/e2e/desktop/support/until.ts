/**
 * Reads `read` every 100 ms until `done` accepts what it answers, for state kept beside the
 * running program (its database, the print queue's files); fails with the last value read.
 */
export async function until<T>(what: string, read: () => T, done: (value: T) => boolean, limitMs = 20_000): Promise<T> {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = read();
    if (done(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: still ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
