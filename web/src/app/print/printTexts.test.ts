import { describe, expect, it } from "vitest";
import { DatabaseFileError } from "../data/databaseFault";
import { PdfExportError } from "./exportChequesPdf";
import { NativePrintError, PrintCancelledError } from "./nativePrint";
import { ChequeBlockedError } from "./printService";
import { QueueAnswerError, type QueueAnswerErrorCode } from "./queueReport";
import i18next from "i18next";
import { i18nResources } from "../i18n/resources";
import { paperOptionTexts, pdfNotRecordedTexts, printErrorText, profileCaption, signedOffset, type Translate } from "./printTexts";
import { defaultPrinterProfile } from "./profiles";

/** Writes the key and its values, so a test sees exactly what would be translated. */
const echo = (key: string, values?: Record<string, unknown>) => (values ? `${key} ${JSON.stringify(values)}` : key);
const plain = (text: string) => text.replace(/[\u2066-\u2069]/g, "");

describe("printErrorText", () => {
  it.each([
    ["a PDF that was not saved", new PdfExportError("disk full"), "common:errors.pdfNotSaved"],
    ["an unavailable printer", new NativePrintError("printerUnavailable", "PrinterUnavailable"), "print:errors.printerUnavailable"],
    ["a failed print", new NativePrintError("printFailed", "PrintFailed: status 2"), "print:errors.printFailed"],
    ["blocked cheques", new ChequeBlockedError([{ index: 1, fieldIds: ["payee"] }, { index: 3, fieldIds: ["words"] }]), 'common:errors.chequeBlocked {"count":2}'],
    ["any other error", new PrintCancelledError(), "print cancelled"],
    ["a database file deleted while open", new DatabaseFileError("gone", "/home/u/tallyquill.db"), 'common:errors.databaseGone {"path":"\u2066/home/u/tallyquill.db\u2069"}'],
    ["a damaged database file", new DatabaseFileError("damaged", "/home/u/tallyquill.db"), "common:errors.databaseDamaged"],
    ["a thrown text", "the database is locked", "the database is locked"],
    ["a busy database", "error returned from database: (code: 5) database is locked", "common:errors.databaseBusy"],
    ["a full disk", "error returned from database: (code: 13) database or disk is full", "common:errors.databaseFull"],
    ["a read-only database file", "error returned from database: (code: 8) attempt to write a readonly database", "common:errors.databaseReadOnly"],
    ["a damaged database the host did not name", "error returned from database: (code: 11) database disk image is malformed", "common:errors.databaseDamaged"],
    ["any other database failure", "error returned from database: (code: 19) CHECK constraint failed", "common:errors.databaseFailed"],
    ["nothing at all", undefined, "undefined"],
  ])("%s", (_, error, text) => {
    expect(printErrorText(echo, error)).toBe(text);
  });
});

describe("an answer the printer's queue could not take", () => {
  const codes: QueueAnswerErrorCode[] = ["silent", "elsewhere", "notRecorded", "lost", "failed"];
  const texts = async (lng: "en" | "ar") => {
    const instance = i18next.createInstance();
    await instance.init({ resources: i18nResources, lng, ns: Object.keys(i18nResources.en), defaultNS: "common", interpolation: { escapeValue: false }, showSupportNotice: false });
    return (key: string) => instance.t(key);
  };

  it.each([
    // Only a batch asks again about cheques left unanswered; the fill screen and a reprint end.
    ["silent", { asksAgain: true }, "print:answer.silent"],
    ["silent", { asksAgain: false }, "print:answer.silentRetrying"],
    ["silent", {}, "print:answer.silentRetrying"],
    ["lost", { asksAgain: true }, "print:answer.lost"],
    ["lost", {}, "print:answer.lost"],
    ["elsewhere", {}, "print:answer.elsewhere"],
  ] as const)("%s told where asked again is %j", (code, place, key) => {
    expect(printErrorText(echo, new QueueAnswerError(code, "PrintFailed: x"), place)).toBe(key);
  });

  it.each(["en", "ar"] as const)("has its words in %s for every code, and says nothing of asking again where nothing asks", async (lng) => {
    const t = await texts(lng);
    for (const code of codes) {
      for (const asksAgain of [true, false]) {
        const text = printErrorText(t, new QueueAnswerError(code, "PrintFailed: x"), { asksAgain });
        expect(text, `${code} ${asksAgain}`).not.toMatch(/^print:/);
      }
    }
    const [asked, ended] = [true, false].map((asksAgain) => printErrorText(t, new QueueAnswerError("silent", "PrintFailed: x"), { asksAgain }));
    expect(asked).toBe(t("print:answer.silent"));
    expect(ended).not.toBe(asked);
    if (lng === "en") {
      expect(asked).toMatch(/you are asked again/);
      expect(ended).not.toMatch(/asked again/);
      expect(ended).toMatch(/keeps trying.*look at the printer's queue before you print them again/);
    }
  });
});

describe("pdfNotRecordedTexts", () => {
  it.each(["en", "ar"] as const)("says in %s why the saved PDF was not recorded, with none of the database's own words", async (lng) => {
    const instance = i18next.createInstance();
    await instance.init({ resources: i18nResources, lng, ns: Object.keys(i18nResources.en), defaultNS: "common", interpolation: { escapeValue: false }, showSupportNotice: false });
    const t: Translate = (key, values) => instance.t(key, values ?? {});
    const { body } = pdfNotRecordedTexts(t, "/home/u/cheque.pdf", "error returned from database: (code: 5) database is locked");
    expect(body).not.toMatch(/error returned|locked|code: 5/);
    expect(body).toContain(`\u2068${t("common:errors.databaseBusy")}\u2069`);
    expect(body).toContain("\u2068/home/u/cheque.pdf\u2069");
    if (lng === "ar") expect(body.replace("/home/u/cheque.pdf", "")).not.toMatch(/[A-Za-z]/);
  });
});

describe("profileCaption", () => {
  it.each([
    [-1.5, "\u22121.5"],
    [0, "0.0"],
    [2, "+2.0"],
    [0.04, "0.0"],
    [-0.04, "0.0"],
    [-12.25, "\u221212.3"],
  ])("offset %d mm reads %s", (mm, text) => {
    expect(signedOffset(mm)).toBe(text);
  });

  it("gives the offsets and the scales as they are, kept left to right, and the turn when there is one", () => {
    const profile = { ...defaultPrinterProfile("Office"), offsetXMm: -1.5, offsetYMm: 2, scaleX: 101.25, scaleY: 99 };
    expect(plain(profileCaption(profile, echo))).toBe('batch:printDialog.profileCaption {"x":"\u22121.5","y":"+2.0","sx":"101.25","sy":"99"}');
    expect(profileCaption(profile, echo)).toContain('"x":"\u2066\u22121.5\u2069"');
    expect(plain(profileCaption({ ...profile, rotation: 90 }, echo))).toBe(
      'print:turned.caption {"x":"\u22121.5","y":"+2.0","sx":"101.25","sy":"99","rotation":90}',
    );
  });
});

describe("paperOptionTexts", () => {
  it.each([
    [0, "print:paper.a4_centerHelp"],
    [90, "print:turned.helpNarrow"],
    [180, "print:turned.helpWide"],
    [270, "print:turned.helpNarrow"],
  ] as const)("rotation %d gives the help %s", (rotation, help) => {
    expect(paperOptionTexts(rotation)).toEqual({
      id: "a4_center",
      label: "print:paper.label",
      name: "print:paper.a4_center",
      help,
      helpValues: { rotation },
    });
  });
});
