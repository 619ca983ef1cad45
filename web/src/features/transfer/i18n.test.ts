import i18next from "i18next";
import { describe, expect, it } from "vitest";
import { setUpI18n } from "@/app/i18n";
import { exportProblemKey, fileProblemKey } from "./problemText";
import { readErrorCodes, writeErrorCodes } from "./transferError";

// What the import and export screens show for each refusal: a code without its text would show a key.
describe("the transfer texts", () => {
  const keys = [...[...readErrorCodes, "unreadable" as const].map(fileProblemKey), ...writeErrorCodes.map(exportProblemKey)];

  it.each(["en", "ar"] as const)("%s has a text for every refusal of reading and of writing", async (language) => {
    const { t } = await setUpI18n(i18next.createInstance(), language);
    const texts = keys.map((key) => t(key, { ns: "transfer", fallbackLng: false }));
    texts.forEach((text, i) => expect(text, keys[i]).not.toBe(keys[i]));
    expect(new Set(texts).size).toBe(keys.length);
    expect(t(fileProblemKey("newer_version"), { ns: "transfer" })).toContain("Tallyquill");
  });
});
