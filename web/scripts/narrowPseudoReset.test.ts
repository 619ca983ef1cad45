import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { narrowPseudoReset } from "./narrowPseudoReset";

const preflight = readFileSync(fileURLToPath(new URL("../node_modules/tailwindcss/preflight.css", import.meta.url)), "utf8");

describe("narrowPseudoReset", () => {
  it.each([
    ["the built sheet", "@layer base{*,:after,:before,::backdrop{box-sizing:border-box;border:0 solid}::file-selector-button{box-sizing:border-box}}", "@layer base{*,::backdrop{box-sizing:border-box;border:0 solid}::file-selector-button{box-sizing:border-box}}"],
    ["a reset after other rules, pseudo-elements written with two colons", "p{margin:0}\n*, ::before, ::after { box-sizing: border-box; }", "p{margin:0}\n*{ box-sizing: border-box; }"],
  ])("keeps the reset to elements in %s", (_name, css, expected) => {
    expect(narrowPseudoReset(css).replace(/\s+/g, " ")).toBe(expected.replace(/\s+/g, " "));
  });

  it("narrows Tailwind's own reset and leaves its other rules and comments", () => {
    const narrowed = narrowPseudoReset(preflight);
    expect(narrowed).not.toMatch(/^\s*::?(before|after),?\s*$/m);
    expect(narrowed).toContain("::backdrop");
    expect(narrowed).toContain("::file-selector-button");
    expect(narrowed.length).toBeGreaterThan(preflight.length - 40);
    expect(narrowed).toContain("Prevent padding and border from affecting element width");
  });

  it("leaves rules for pseudo-elements of chosen elements alone", () => {
    const css = "*,:before,:after{--tw-x:0}#root *,#root :before{animation:none}*,:after,:before{box-sizing:border-box}";
    expect(narrowPseudoReset(css)).toBe("*,:before,:after{--tw-x:0}#root *,#root :before{animation:none}*{box-sizing:border-box}");
  });

  it.each([
    ["no reset", "a{b:c}"],
    ["a reset only in a comment", "/* *,:after,:before{box-sizing:border-box} */a{b:c}"],
    ["two resets", "*,:after,:before{box-sizing:border-box}*,::after,::before{box-sizing:border-box}"],
  ])("stops the build when the sheet has %s", (_name, css) => {
    expect(() => narrowPseudoReset(css)).toThrow(/reset rule/);
  });
});
