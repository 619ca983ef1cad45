import canonicalize from "canonicalize";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { canonicalJson } from "./canonicalJson";
import { templatesFileChecksum } from "./checksum";

describe("canonicalJson", () => {
  it.each<[string, unknown, string]>([
    ["an integer", 1, "1"],
    ["1.0 as an integer", 1.0, "1"],
    ["negative zero", -0, "0"],
    ["a fraction", -12.5, "-12.5"],
    ["10^21 in exponent form", 1e21, "1e+21"],
    ["just under 10^21 in full", 999999999999999900000, "999999999999999900000"],
    ["10^-7 in exponent form", 1e-7, "1e-7"],
    ["10^-6 in full", 0.000001, "0.000001"],
    ["the shortest round trip", 0.1 + 0.2, "0.30000000000000004"],
    ["a lone surrogate escaped", "\ud800", '"\\ud800"'],
    ["U+2028 and the slash raw", "\u2028/", '"\u2028/"'],
    ["controls, quote and backslash escaped", '\b\t\n\f\r\u0001\u001f"\\', '"\\b\\t\\n\\f\\r\\u0001\\u001f\\"\\\\"'],
    ["non-ASCII raw", "é ع 😀", '"é ع 😀"'],
    ["literals", [null, true, false], "[null,true,false]"],
    ["members sorted by UTF-16 units (the emoji's high surrogate sorts before U+FB01)", { "\ufb01": 1, "😀": 2, b: 3, a: 4 }, '{"a":4,"b":3,"😀":2,"\ufb01":1}'],
    ["absent members left out", { b: undefined, a: [{}, []] }, '{"a":[{},[]]}'],
  ])("%s", (_name, value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });

  it.each<[string, unknown, string]>([
    ["NaN", NaN, "canonicalJson: not a finite number"],
    ["Infinity inside an object", { a: [-Infinity] }, "canonicalJson: not a finite number"],
    ["a function", { f: () => 1 }, "canonicalJson: function is not JSON"],
    ["a big integer", 1n, "canonicalJson: bigint is not JSON"],
    ["undefined in a list", [undefined], "canonicalJson: undefined is not JSON"],
    ["a date", new Date(0), "canonicalJson: Date is not JSON"],
  ])("refuses %s", (_name, value, message) => {
    expect(() => canonicalJson(value)).toThrow(new Error(message));
  });

  it("equals the RFC 8785 reference on any JSON value", () => {
    fc.assert(
      fc.property(fc.jsonValue({ stringUnit: "grapheme" }), (value) => {
        expect(canonicalJson(value)).toBe(canonicalize(value));
      }),
      { numRuns: 500 },
    );
  });
});

describe("templatesFileChecksum", () => {
  const file = {
    format: "tallyquill-templates",
    schemaVersion: 6,
    appVersion: "0.2.2",
    exportedAt: "2026-03-01T09:15:00.000Z",
    templates: [{ a: "\u00e9\u2028/", b: 1 }],
    checksum: "sha256:left out of its own sum",
  };
  const vector = "sha256:391178b2a7113b9b68f0960928efedfbbfc5e7e86083f70cea7ec793673fcfc1";

  it("hashes the canonical form without the checksum member", async () => {
    expect(canonicalJson({ ...file, checksum: undefined })).toBe(
      '{"appVersion":"0.2.2","exportedAt":"2026-03-01T09:15:00.000Z","format":"tallyquill-templates","schemaVersion":6,"templates":[{"a":"\u00e9\u2028/","b":1}]}',
    );
    expect(await templatesFileChecksum(file)).toBe(vector);
  });

  it("does not depend on member order or on a checksum being there", async () => {
    const { checksum: _checksum, ...unsummed } = file;
    const reordered = Object.fromEntries(Object.entries(unsummed).reverse());
    expect(await templatesFileChecksum(reordered)).toBe(vector);
  });
});
