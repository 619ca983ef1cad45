/**
 * The program's own order for dates in fields, DD/MM/YYYY in both languages, whatever the system's
 * locale would show in a native date field. Values stay "YYYY-MM-DD".
 */
import { formatIsoDate, isValidDate, parseIsoDate } from "../model/dates";
import { toLatinDigits } from "../model/digits";

export const DATE_FIELD_PATTERN = "DD/MM/YYYY";

const pad = (value: number, length: number) => String(value).padStart(length, "0");

/** "2026-12-15" shows as "15/12/2026"; an empty or unreadable value shows as it is. */
export function dateFieldText(iso: string): string {
  const parts = parseIsoDate(iso);
  return parts ? `${pad(parts.d, 2)}/${pad(parts.m, 2)}/${pad(parts.y, 4)}` : iso;
}

const SEPARATED = /^(\d{1,2})\s*[/.\-\s]\s*(\d{1,2})\s*[/.\-\s]\s*(\d{4})$/;
const RUN = /^(\d{2})(\d{2})(\d{4})$/;

/**
 * What a typed date means: day, month and year in that order, separated by "/", "-", "." or spaces
 * (or eight digits in a row), in Latin or Arabic-Indic digits. The empty text is null (no date);
 * anything that is not a real date is undefined.
 */
export function parseDateFieldText(text: string): string | null | undefined {
  const plain = toLatinDigits(text).replace(/\u060C/g, ",").trim();
  if (plain === "") return null;
  const match = SEPARATED.exec(plain) ?? RUN.exec(plain);
  if (!match) return undefined;
  const parts = { d: Number(match[1]), m: Number(match[2]), y: Number(match[3]) };
  return isValidDate(parts) ? formatIsoDate(parts) : undefined;
}
