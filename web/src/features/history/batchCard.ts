/** What a batch shows in the history: its title, its bank tile and the facts of its card. */
import { bankColour, findBank } from "@/app/banks";
import type { BatchSummary } from "@/app/data/repos/history";
import type { Template } from "@/app/model/template";
import { initialsOfBankName } from "@/app/ui";
import type { BatchCardProps } from "@/features/batch";
import { chequeDateRange, type HistoryFormats } from "./formats";
import { formatAmountText } from "@/app/model/money";

export type Translate = (key: string, values?: Record<string, unknown>) => string;

/**
 * `t` remembering each text it has made: a page of cards asks for the same labels, counts and days
 * many times over, and a lookup costs more than finding the text made already. Make one for each
 * `t` (a new language or namespace comes with a new `t`).
 */
export function rememberedTranslate(t: Translate): Translate {
  const made = new Map<string, string>();
  return (key, values) => {
    const id = values === undefined ? key : `${key}\u0000${JSON.stringify(values)}`;
    let text = made.get(id);
    if (text === undefined) {
      text = t(key, values);
      made.set(id, text);
    }
    return text;
  };
}

/** First strong isolate … pop directional isolate: keeps a name's direction inside a sentence. */
const isolated = (text: string) => `\u2068${text}\u2069`;

const SOURCE_EXTENSION = /\.(xlsx|xlsm|xls|csv|pdf)$/i;

export interface BatchTitleSource {
  sourceName: string | null;
  templateName: string;
  createdAt: string;
}

/** The file name the batch came from without its extension, else "template · day". */
export function batchTitle(t: Translate, day: HistoryFormats["day"], batch: BatchTitleSource, isolate = false): string {
  const name = (batch.sourceName ?? "").trim();
  if (name !== "") {
    const bare = name.replace(SOURCE_EXTENSION, "").trim();
    return bare === "" ? name : bare;
  }
  const template = batch.templateName || t("card.noTemplate");
  const date = day(batch.createdAt);
  return t("card.untitled", { template: isolate ? isolated(template) : template, date: isolate ? isolated(date) : date });
}

/**
 * The direction of `batchTitle`: a file's name reads in its own direction; a title made of the
 * template and the day is a sentence of the page's language.
 */
export function batchTitleDir(batch: Pick<BatchTitleSource, "sourceName">): "auto" | "inherit" {
  return (batch.sourceName ?? "").trim() !== "" ? "auto" : "inherit";
}

type BankTile = BatchCardProps["bank"];
type TileTemplate = Pick<Template, "name" | "bankName" | "bankColor" | "bankInitials" | "bankShape" | "userImageAssetId">;

/** The batch's bank tile from its template; a deleted template's tile is made from its name. */
export function batchBankTile(summary: Pick<BatchSummary, "templateName">, template: TileTemplate | null, imageUrl: string | null): BankTile {
  if (!template) {
    const name = summary.templateName;
    return { initials: initialsOfBankName(name) || "?", colour: bankColour(name), imageUrl: null, name };
  }
  const bank = findBank(template.bankName);
  const initials =
    template.bankInitials || bank?.initials || initialsOfBankName(bank?.nameEn ?? template.bankName) || initialsOfBankName(template.name);
  return {
    initials,
    colour: template.bankColor || bank?.brandColor || bankColour(template.bankName),
    imageUrl: template.userImageAssetId !== null ? imageUrl : null,
    shape: template.bankShape,
    name: bank?.nameEn ?? template.bankName,
  };
}

const hasNonZeroDigit = (text: string) => /[1-9]/.test(text);

export type BatchCardData = Omit<BatchCardProps, "onOpen" | "selected" | "lang">;

export function batchCardData(
  t: Translate,
  day: HistoryFormats["day"],
  summary: BatchSummary,
  template: TileTemplate | null,
  imageUrl: string | null,
  rtl = false,
): BatchCardData {
  const counts = summary.statusCounts;
  const printedCount = counts.printed + counts.reprinted;
  const printed = formatAmountText(summary.printedTotal);
  const exported = formatAmountText(summary.exportedTotal);
  const totals: BatchCardData["totals"] = [
    ...(printedCount > 0 && hasNonZeroDigit(printed) ? [{ label: t("card.printedTotal"), value: printed, tone: "ok" as const }] : []),
    ...(counts.exported_pdf > 0 && hasNonZeroDigit(exported) ? [{ label: t("card.exportedTotal"), value: exported, tone: "info" as const }] : []),
  ];
  const subtitle = summary.payee ?? (summary.payeeCount > 1 ? t("card.payees", { count: summary.payeeCount }) : null);
  return {
    bank: batchBankTile(summary, template, imageUrl),
    title: batchTitle(t, day, summary, true),
    titleDir: batchTitleDir(summary),
    subtitle,
    templateName: summary.templateName || t("card.noTemplate"),
    createdLabel: t("card.created", { date: day(summary.createdAt) }),
    countLabel: t("card.cheques", { count: summary.count }),
    totalLabel: formatAmountText(summary.liveTotal),
    dateRangeLabel: chequeDateRange(summary.chequeFrom, summary.chequeTo, rtl) || t("card.noDates"),
    totals,
    pills: [
      { status: "printed", count: printedCount, label: t("card.status.printed"), tone: "ok" },
      { status: "exported", count: counts.exported_pdf, label: t("card.status.exported"), tone: "info" },
      { status: "waiting", count: counts.draft, label: t("card.status.waiting"), tone: "muted" },
      { status: "void", count: counts.void, label: t("card.status.void"), tone: "warn" },
    ],
  };
}
