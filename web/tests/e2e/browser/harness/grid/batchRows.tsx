// Rows and columns shaped like a batch review (position, date, day, payee, amount, amount in words,
// a batch field, status) for the grid's browser suite and its benchmark. Deterministic for a count.
import { Badge, type DataGridColumn, type Tone } from "@/app/ui";

export type LineStatus = "ready" | "printed" | "warning" | "friday";

export interface BatchLine {
  id: string;
  n: number;
  count: number;
  date: string;
  day: string;
  payee: string;
  amount: string;
  words: string;
  memo: string;
  month: string;
  status: LineStatus;
}

const payees = ["Ahmed Hassan", "Mona Adel", "Nile Trading Co.", "شركة النيل للتجارة", "Omar Farouk", "سارة محمود", "Delta Supplies", "Karim Nabil"];
const days = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const months = ["2025-01", "2025-02", "2025-03", "2025-04"];

export function batchLines(count: number): BatchLine[] {
  const lines: BatchLine[] = [];
  for (let i = 0; i < count; i += 1) {
    const month = months[Math.floor((i * months.length) / Math.max(1, count))]!;
    const dayOfMonth = (i % 28) + 1;
    const pounds = 250 + ((i * 7919) % 99_000);
    const status: LineStatus = i % 11 === 3 ? "warning" : i % 7 === 5 ? "friday" : i % 13 === 0 ? "printed" : "ready";
    lines.push({
      id: `r${i + 1}`,
      n: i + 1,
      count,
      date: `${month}-${String(dayOfMonth).padStart(2, "0")}`,
      day: days[(i + 3) % 7]!,
      payee: payees[i % payees.length]!,
      amount: `${pounds.toLocaleString("en-US")}.00`,
      words: `${pounds.toLocaleString("en-US")} Egyptian pounds only`,
      memo: i % 3 === 0 ? `Invoice ${1000 + i}` : "",
      month,
      status,
    });
  }
  return lines;
}

const statusTone: Readonly<Record<LineStatus, Tone>> = { ready: "neutral", printed: "success", warning: "warning", friday: "info" };

export function lineTone(line: BatchLine): Tone {
  return statusTone[line.status];
}

export interface ColumnTexts {
  n: string;
  date: string;
  day: string;
  payee: string;
  amount: string;
  words: string;
  memo: string;
  status: string;
  statuses: Readonly<Record<LineStatus, string>>;
}

export const columnTexts: Readonly<Record<"en" | "ar", ColumnTexts>> = {
  en: {
    n: "#",
    date: "Date",
    day: "Day",
    payee: "Payee",
    amount: "Amount",
    words: "Amount in words",
    memo: "Memo",
    status: "Status",
    statuses: { ready: "Ready", printed: "Printed", warning: "Past date", friday: "Friday" },
  },
  ar: {
    n: "#",
    date: "التاريخ",
    day: "اليوم",
    payee: "المستفيد",
    amount: "المبلغ",
    words: "المبلغ بالحروف",
    memo: "ملاحظة",
    status: "الحالة",
    statuses: { ready: "جاهز", printed: "مطبوع", warning: "تاريخ فائت", friday: "جمعة" },
  },
};

/** The review table's columns; made once per language so rows keep their memoised look. */
export function batchColumns(texts: ColumnTexts): DataGridColumn<BatchLine>[] {
  const printed = (line: BatchLine) => line.status !== "printed";
  return [
    { key: "n", header: texts.n, numeric: true, dir: "ltr", getValue: (line) => `${line.n} / ${line.count}` },
    { key: "date", header: texts.date, editable: printed, editor: "date", dir: "ltr", numeric: true },
    { key: "day", header: texts.day },
    { key: "payee", header: texts.payee, editable: printed, dir: "auto" },
    { key: "amount", header: texts.amount, editable: printed, editor: "number", numeric: true, dir: "ltr" },
    { key: "words", header: texts.words, dir: "auto" },
    { key: "memo", header: texts.memo, editable: printed, dir: "auto" },
    { key: "status", header: texts.status, render: (line) => <Badge tone={lineTone(line)}>{texts.statuses[line.status]}</Badge> },
  ];
}
