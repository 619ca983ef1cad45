import { describe, expect, it } from "vitest";
import { cleanText } from "./cleanText";
import { templatesFileName } from "./fileName";

const emoji = "😀";

describe("cleanText", () => {
  it.each<[string, string, string]>([
    ["line breaks and isolates become spaces", "Main\n\u2067account\u2069", "Main account"],
    ["runs of white space become one space", "  Salaries \t\u00a0\u3000 2026  ", "Salaries 2026"],
    ["controls, embeddings and byte-order marks go", "\u0000a\u0085b\u202ec\ufeff", "a b c"],
    ["other text stays as it is", "حساب «الرواتب» / Ltd.", "حساب «الرواتب» / Ltd."],
  ])("%s", (_name, input, output) => {
    expect(cleanText(input)).toBe(output);
  });

  it("cuts at the limit in UTF-16 units without splitting a surrogate pair", () => {
    const even = cleanText(emoji.repeat(150));
    expect(even).toBe(emoji.repeat(100));
    expect(even).toHaveLength(200);
    const odd = cleanText(`a${emoji.repeat(150)}`);
    expect(odd).toBe(`a${emoji.repeat(99)}`);
    expect(cleanText("ab cd", 3)).toBe("ab");
  });
});

describe("templatesFileName", () => {
  it.each<[string, string]>([
    ["Main account", "Main account.tallyquill"],
    ["con", "con template.tallyquill"],
    ["LPT1", "LPT1 template.tallyquill"],
    ["console", "console.tallyquill"],
    ["../x", "x.tallyquill"],
    ["<>", "template.tallyquill"],
    ["", "template.tallyquill"],
    ['a\\b:c*d?"e|f', "a b c d e f.tallyquill"],
    ["Salaries\n2026", "Salaries 2026.tallyquill"],
    [emoji.repeat(130), `${emoji.repeat(120)}.tallyquill`],
  ])("%j → %j", (name, file) => {
    expect(templatesFileName(name)).toBe(file);
  });
});
