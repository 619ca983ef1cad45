import { describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { normalisedName, uniqueTemplateName } from "./names";
import { planImport, type ImportCandidate, type ImportChoice } from "./plan";

const candidate = (key: string, name: string): ImportCandidate => ({
  key,
  template: sampleTemplate({ id: `new-${key}`, name }),
  imageFieldIds: [],
});
const existingTemplate = (id: string, name: string) => sampleTemplate({ id, name });

interface PlanCase {
  name: string;
  candidates: ImportCandidate[];
  existing: ReturnType<typeof existingTemplate>[];
  choices?: Record<string, ImportChoice>;
  unticked?: string[];
  /** action, saved name, conflict, id of the replaced template */
  expected: [string, string, boolean, string | null][];
}

const cases: PlanCase[] = [
  {
    name: "two Cash onto a computer without one: Cash and Cash (2), no clash with the computer",
    candidates: [candidate("0:0", "Cash"), candidate("0:1", "Cash")],
    existing: [],
    expected: [["add", "Cash", false, null], ["add", "Cash (2)", false, null]],
  },
  {
    name: "an existing Cash and two Replace: the first replaces, the second is added with its clash",
    candidates: [candidate("0:0", "Cash"), candidate("1:0", "Cash")],
    existing: [existingTemplate("old", "Cash")],
    choices: { "0:0": "replace", "1:0": "replace" },
    expected: [["replace", "Cash", true, "old"], ["add", "Cash (2)", true, null]],
  },
  {
    name: "names differing in case, runs of spaces or a control character clash",
    candidates: [candidate("0:0", "CASH"), candidate("0:1", "Main   account"), candidate("0:2", "Pay\u0007roll")],
    existing: [existingTemplate("a", "cash"), existingTemplate("b", "main account"), existingTemplate("c", "Pay roll")],
    choices: { "0:0": "skip", "0:1": "replace" },
    expected: [["skip", "CASH", true, null], ["replace", "Main   account", true, "b"], ["add", "Pay\u0007roll (2)", true, null]],
  },
  {
    name: "a choice counts only on a clash, and two existing templates of one name: the first listed is replaced",
    candidates: [candidate("0:0", "Fresh"), candidate("0:1", "Twin")],
    existing: [existingTemplate("first", "Twin"), existingTemplate("second", "twin")],
    choices: { "0:0": "skip", "0:1": "replace" },
    expected: [["add", "Fresh", false, null], ["replace", "Twin", true, "first"]],
  },
  {
    name: "Keep both takes the next free number, past names the computer and earlier candidates hold",
    candidates: [candidate("0:0", "Rent"), candidate("0:1", "Rent (2)"), candidate("0:2", "rent")],
    existing: [existingTemplate("r", "Rent"), existingTemplate("r3", "Rent (3)")],
    expected: [["add", "Rent (2)", true, null], ["add", "Rent (2) (2)", false, null], ["add", "rent (4)", true, null]],
  },
  {
    name: "unticked candidates are left out and take no name",
    candidates: [candidate("0:0", "Cash"), candidate("0:1", "Cash")],
    existing: [],
    unticked: ["0:0"],
    expected: [["add", "Cash", false, null]],
  },
  {
    name: "none ticked: an empty plan",
    candidates: [candidate("0:0", "Cash")],
    existing: [existingTemplate("old", "Cash")],
    unticked: ["0:0"],
    expected: [],
  },
];

describe("planImport", () => {
  it.each(cases)("$name", ({ candidates, existing, choices = {}, unticked = [], expected }) => {
    const ticked = new Set(candidates.map((c) => c.key).filter((key) => !unticked.includes(key)));
    const plan = planImport(candidates, ticked, (key) => choices[key] ?? "keepBoth", existing);
    expect(plan.map((item) => [item.action, item.name, item.conflict, item.replaces?.id ?? null])).toEqual(expected);
  });

  it("follows a changed choice: the one that now replaces frees the other to keep both", () => {
    const candidates = [candidate("0:0", "Cash"), candidate("0:1", "Cash")];
    const existing = [existingTemplate("old", "Cash")];
    const ticked = new Set(["0:0", "0:1"]);
    const all: Record<string, ImportChoice> = { "0:0": "replace", "0:1": "replace" };
    const changed: Record<string, ImportChoice> = { ...all, "0:0": "skip" };
    const shape = (choices: Record<string, ImportChoice>) =>
      planImport(candidates, ticked, (key) => choices[key]!, existing).map((item) => [item.action, item.name]);
    expect(shape(all)).toEqual([["replace", "Cash"], ["add", "Cash (2)"]]);
    expect(shape(changed)).toEqual([["skip", "Cash"], ["replace", "Cash"]]);
  });
});

const isLoneSurrogate = (text: string) => /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);

describe("uniqueTemplateName", () => {
  const emoji = "😀";
  it.each([
    { name: "198 Latin characters keep 196 and the number", input: "a".repeat(198), inUse: [], expected: `${"a".repeat(196)} (2)` },
    { name: "white space before the number is removed", input: `${"a".repeat(195)} xyz`, inUse: [], expected: `${"a".repeat(195)} (2)` },
    { name: "100 emoji: cut between pairs", input: emoji.repeat(100), inUse: [], expected: `${emoji.repeat(98)} (2)` },
    { name: "Latin then emoji at the cut", input: `a${emoji.repeat(99)}x`, inUse: [], expected: `a${emoji.repeat(97)} (2)` },
  ])("$name", ({ input, inUse, expected }) => {
    const unique = uniqueTemplateName(input, new Set(inUse));
    expect(unique).toBe(expected);
    expect(unique.length).toBeLessThanOrEqual(200);
    expect(isLoneSurrogate(unique)).toBe(false);
    expect(normalisedName(unique)).toBe(unique.toLowerCase());
  });

  it("ends for a long emoji name whose first numbers are taken, and keeps its number once normalised", () => {
    const name = `${emoji.repeat(60)}x${emoji.repeat(40)}`;
    const inUse = new Set([normalisedName(name)]);
    const taken: string[] = [];
    for (let i = 0; i < 12; i += 1) {
      const next = uniqueTemplateName(name, inUse);
      expect(inUse.has(normalisedName(next))).toBe(false);
      inUse.add(normalisedName(next));
      taken.push(next.slice(next.lastIndexOf(" (")));
    }
    expect(taken).toEqual(Array.from({ length: 12 }, (_, i) => ` (${i + 2})`));
  });
});
