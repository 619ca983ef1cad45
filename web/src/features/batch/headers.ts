/**
 * Header texts made comparable, and the English and Arabic header texts each kind of column answers
 * to. "تاريخ الاستحقاق" and "Due Date:" must meet whatever their spelling, marks or punctuation.
 */
import { toLatinDigits } from "@/app/model/digits";

/** Bidirectional marks and isolates, and the byte-order mark, that spreadsheets leave in texts. */
export const BIDI_MARKS = /[\u200E\u200F\u061C\u202A-\u202E\u2066-\u2069\uFEFF]/g;
const ARABIC_DIACRITICS = /[\u064B-\u065F\u0670\u06D6-\u06ED\u0640]/g;
const ALEF_FORMS = /[أإآٱ]/g;
const NOT_WORD = /[^\p{L}\p{Nd}\s]/gu;
const ARABIC_LETTER = /[\u0600-\u06FF]/;

export function stripBidiMarks(text: string): string {
  return text.replace(BIDI_MARKS, "");
}

export function normaliseHeader(text: string): string {
  return toLatinDigits(stripBidiMarks(text))
    .toLowerCase()
    .replace(ARABIC_DIACRITICS, "")
    .replace(ALEF_FORMS, "ا")
    .replaceAll("ة", "ه")
    .replace(/[ىی]/g, "ي")
    .replaceAll("ک", "ك")
    .replaceAll("#", " no ")
    .replace(NOT_WORD, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/**
 * How well a normalised header h answers to a normalised synonym s: 3 equal; 2 when s is h's head,
 * where each language puts it ("تاريخ الاستحقاق الاول" begins with it, "Cheque due date" ends with
 * it); 1 when s is a whole-word part of h; else 0. Synonyms under three letters only match whole.
 */
export function headerScore(h: string, s: string): number {
  if (h === "" || s === "") return 0;
  if (h === s) return 3;
  if (s.length < 3 || !` ${h} `.includes(` ${s} `)) return 0;
  const head = ARABIC_LETTER.test(s) ? h.startsWith(`${s} `) : h.endsWith(` ${s}`);
  return head ? 2 : 1;
}

export const columnSynonyms = {
  payee: ["Payee", "Payee name", "Beneficiary", "Beneficiary name", "Name", "Pay to", "Pay to the order of", "المستفيد", "اسم المستفيد", "المستفيد الأول", "الاسم", "اسم", "ادفعوا لأمر", "لأمر", "يصرف لأمر"],
  amount: ["Amount", "Value", "Sum", "Cheque amount", "Check amount", "Installment amount", "Instalment amount", "Amount EGP", "المبلغ", "مبلغ", "القيمة", "قيمة", "قيمة الشيك", "مبلغ الشيك", "قيمة القسط", "مبلغ القسط", "القسط"],
  date: ["Date", "Due date", "Date due", "Cheque date", "Check date", "Maturity date", "Payment date", "Value date", "Installment date", "Instalment date", "تاريخ", "التاريخ", "تاريخ الاستحقاق", "الاستحقاق", "تاريخ الشيك", "تاريخ السداد", "تاريخ القسط", "موعد الاستحقاق"],
  memo: ["Memo", "For", "Description", "Purpose", "Details", "Narration", "البيان", "بيان", "الوصف", "وصف", "وذلك قيمة", "الغرض"],
  chequeNo: ["Cheque no", "Cheque number", "Cheque serial", "Check no", "Check number", "Chq no", "Cheque #", "Check #", "رقم الشيك", "رقم الشيكات", "الشيك رقم", "مسلسل الشيك"],
  unitNo: ["Unit", "Unit no", "Unit number", "Apartment", "Apt", "Villa", "Flat", "رقم الوحدة", "الوحدة", "وحدة", "رقم الشقة", "الشقة", "رقم الفيلا"],
  contractNo: ["Contract", "Contract no", "Contract number", "Contract ref", "رقم العقد", "العقد", "عقد"],
  project: ["Project", "Project name", "Compound", "Development", "المشروع", "اسم المشروع", "مشروع", "الكمبوند"],
  invoiceNo: ["Invoice", "Invoice no", "Invoice number", "Bill no", "رقم الفاتورة", "الفاتورة", "فاتورة"],
  placeOfIssue: ["Place of issue", "Place", "Issued at", "City", "مكان الإصدار", "جهة الإصدار", "مكان التحرير", "حرر في", "تحريرا في", "المدينة"],
  language: ["Language", "Print language", "Lang", "اللغة", "لغة الطباعة", "لغة"],
} as const satisfies Record<string, readonly string[]>;

export type SynonymKey = keyof typeof columnSynonyms;

/** Labels that end a table (its totals row), compared normalised. */
export const totalsRowWords: readonly string[] = [
  "total", "totals", "grand total", "sub total", "subtotal", "sum", "total amount", "total amounts", "total egp",
  "الاجمالي", "اجمالي", "الإجمالي", "الاجمالى", "الإجمالي العام", "الإجمالي الكلي", "إجمالي المبلغ", "إجمالي المبالغ",
  "إجمالي الأقساط", "المجموع", "مجموع", "المجموع الكلي",
];

const normalisedTotalsWords: ReadonlySet<string> = new Set(totalsRowWords.map(normaliseHeader));

export function isTotalsRowLabel(text: string): boolean {
  return normalisedTotalsWords.has(normaliseHeader(text));
}
