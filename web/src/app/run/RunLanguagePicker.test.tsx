// @vitest-environment jsdom
import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { RunLanguage } from "../model/language";
import type { TemplateLanguages } from "../model/template";
import { renderWithI18n } from "../ui/testing/renderWithI18n";
import { RunLanguagePicker } from "./RunLanguagePicker";

afterEach(cleanup);

type Case = [string, { value: RunLanguage; templateLanguages: TemplateLanguages; caption?: boolean; followsPayee?: RunLanguage | "rows" | null }, string[], string[]];

describe("RunLanguagePicker", () => {
  it.each<Case>([
    ["nothing for a template in one language", { value: "template", templateLanguages: "ar", followsPayee: "ar" }, [], ["Languages"]],
    ["the language an Arabic payee gives", { value: "template", templateLanguages: "both", caption: false, followsPayee: "ar" }, ["Follows the payee: \u2068العربية\u2069"], ["This print run only", "Differs"]],
    ["that each row follows its payee", { value: "template", templateLanguages: "both", followsPayee: "rows" }, ["Each cheque follows its payee's language", "This print run only"], ["Follows the payee:"]],
    ["a chosen language differing, and no payee to follow", { value: "en", templateLanguages: "both", followsPayee: "ar" }, ["Differs from the template"], ["Follows the payee"]],
  ])("shows %s", async (_name, props, shown, absent) => {
    const { container } = await renderWithI18n(<RunLanguagePicker onChange={() => undefined} {...props} />);
    const text = container.textContent ?? "";
    for (const expected of shown) expect(text).toContain(expected);
    for (const unexpected of absent) expect(text).not.toContain(unexpected);
    if (props.templateLanguages === "both") expect(container.querySelector("[data-run-language]")?.getAttribute("data-run-language")).toBe(props.value);
  });
});
