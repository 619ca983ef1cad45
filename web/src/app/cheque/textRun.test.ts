import { describe, expect, it } from "vitest";
import { runText } from "./textRun";

const ZWNJ = "\u200c";
const NBSP = "\u00a0";

describe("cheque lettering handed to the page", () => {
  it.each([
    ["ends every stretch of Arabic, marks included", "Noto Naskh Arabic", "مائتان وخمسون ألفاً", `مائتان${ZWNJ} وخمسون${ZWNJ} ألفاً${ZWNJ}`],
    ["ends a stretch before Latin, digits and punctuation", "Amiri", "شركة ABC (الأولى)٢٥", `شركة${ZWNJ} ABC (الأولى${ZWNJ})٢٥`],
    ["keeps a kashida fill joined to its word", "Noto Sans Arabic", "جنيهـــ", `جنيهـــ${ZWNJ}`],
    ["keeps joiners inside the stretch", "Noto Naskh Arabic", `ل${ZWNJ}ا`, `ل${ZWNJ}ا${ZWNJ}`],
    ["ends Arabic that a Latin family leaves to its fallback", "Roboto", "Pay ألفاً only", `Pay ألفاً${ZWNJ} only`],
    ["ends Arabic in an unknown family (drawn in the fallback)", "No Such Family", "بيت", `بيت${ZWNJ}`],
    ["leaves text without Arabic alone", "Noto Sans", "Two hundred  pounds*** ", "Two hundred  pounds*** "],
  ])("%s", (_, family, text, drawn) => {
    expect(runText(text, family, 400, "rtl")).toEqual({ text: drawn, padEm: 0 });
  });

  it.each([
    ["keeps a right-to-left line in one run and pads its left end", "Cairo", 400, "rtl", "مائتان وخمسون ألفاً", `مائتان${NBSP}وخمسون${NBSP}ألفاً${NBSP}`, 0.22],
    ["pads by the bold face's space", "Cairo", 700, "rtl", "ألفاً", `ألفاً${NBSP}`, 0.218],
    ["changes only the first of two spaces", "IBM Plex Sans Arabic", 400, "rtl", "ألفاً  جنيهاً", `ألفاً${NBSP} جنيهاً${NBSP}`, 0.236],
    ["does not pad a line that ends in figures", "IBM Plex Sans Arabic", 400, "rtl", "مبلغ 250", `مبلغ${NBSP}250`, 0],
    ["does not pad a left-to-right line, whose end lies elsewhere", "Cairo", 400, "ltr", "ABC للتجارة", "ABC للتجارة", 0],
  ] as const)("in a family without a zero-width non-joiner, %s", (_, family, weight, dir, text, drawn, padEm) => {
    expect(runText(text, family, weight, dir)).toEqual({ text: drawn, padEm });
  });
});
