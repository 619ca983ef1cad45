/** The strongest measure the renderer took to make a cheque's texts fit. */
import type { ChequeRender } from "@/app/render";

export type FitMeasure = "overflow" | "wrapped" | "condensed" | "shrunk";

/** Still too long, then continued on the next line, then condensed, then shrunk; null when all fit as typed. */
const PRECEDENCE: readonly [FitMeasure, string][] = [
  ["overflow", "overflow"],
  ["wrapped", "wrap"],
  ["condensed", "condense"],
  ["shrunk", "shrink"],
];

export function strongestMeasure(render: ChequeRender | null): FitMeasure | null {
  if (!render) return null;
  const tactics = new Set<string | undefined>(render.fields.map((field) => (field.overflow ? "overflow" : field.fit?.tactic)));
  return PRECEDENCE.find(([, tactic]) => tactics.has(tactic))?.[0] ?? null;
}
