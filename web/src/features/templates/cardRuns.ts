// The list's cards in runs of consecutive cards, each run one element of the page: a keystroke of
// search that leaves a whole run out hides that one element, not each of its cards, and the browser
// restyles a tenth of what it would.

/** Cards a run first takes; cards added later join the run of the place where they come. */
export const RUN_SIZE = 25;

export interface CardRun<T> {
  /** Stable while the run keeps its cards: a card that changes runs is mounted anew. */
  key: string;
  items: T[];
}

/**
 * Groups `items` (in the list's order) into runs. A card stays in the run it first came in
 * (`runOf`, which this fills for cards seen the first time: their place / `size`), so cards added,
 * removed or moved elsewhere leave it where it is. Where a moved card splits its run, the run's
 * largest part keeps its key (of equal parts the last: cards move up the list, to its top, and the
 * part left behind stays) and each other part is a run of its own, keyed by its first card.
 */
export function cardRuns<T extends { id: string }>(items: readonly T[], runOf: Map<string, number>, size = RUN_SIZE): CardRun<T>[] {
  const parts: { run: number; items: T[] }[] = [];
  items.forEach((item, index) => {
    let run = runOf.get(item.id);
    if (run === undefined) {
      run = Math.floor(index / size);
      runOf.set(item.id, run);
    }
    const last = parts.at(-1);
    if (last?.run === run) last.items.push(item);
    else parts.push({ run, items: [item] });
  });
  const largest = new Map<number, (typeof parts)[number]>();
  for (const part of parts) {
    const kept = largest.get(part.run);
    if (!kept || part.items.length >= kept.items.length) largest.set(part.run, part);
  }
  return parts.map((part) => ({ key: largest.get(part.run) === part ? String(part.run) : `${part.run}:${part.items[0]!.id}`, items: part.items }));
}
