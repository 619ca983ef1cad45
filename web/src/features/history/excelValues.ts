/** Dates, times and sheet names in the forms an Excel workbook keeps them. */
import { parseIsoDate } from "../../app/model/dates";
import { cutUnits } from "@/app/model/cutUnits";

const DAY_MS = 86_400_000;
// Excel's day 0 as every reader counts it since the 1900 leap-year quirk: 1899-12-30.
const EXCEL_EPOCH_MS = Date.UTC(1899, 11, 30);

function daysSinceEpoch(y: number, m: number, d: number): number {
  const utc = new Date(0);
  // setUTCFullYear, not Date.UTC: the latter reads years below 100 as 1900 and later.
  utc.setUTCFullYear(y, m - 1, d);
  return Math.round((utc.getTime() - EXCEL_EPOCH_MS) / DAY_MS);
}

/** The day number of a "YYYY-MM-DD" date, or null when it is not a real date. */
export function excelSerialDate(iso: string): number | null {
  const date = parseIsoDate(iso);
  return date ? daysSinceEpoch(date.y, date.m, date.d) : null;
}

/** The day number with the time of day, in the computer's local time and to the minute. */
export function excelSerialDateTime(iso: string | null | undefined): number | null {
  if (!iso) return null;
  const time = new Date(iso);
  if (Number.isNaN(time.getTime())) return null;
  const days = daysSinceEpoch(time.getFullYear(), time.getMonth() + 1, time.getDate());
  return days + (time.getHours() * 60 + time.getMinutes()) / 1440;
}

export const DEFAULT_SHEET_NAME = "Cheques";
// Excel counts a sheet name's length in UTF-16 units, and so does the workbook writer's own check.
const SHEET_NAME_UNITS = 31;
const NOT_IN_SHEET_NAMES = /[[\]:*?/\\]/g;
const QUOTES_AND_SPACE_AT_ENDS = /^['\s]+|['\s]+$/g;

/** A name Excel accepts for a sheet. */
export function excelSheetName(text: string): string {
  const cleaned = text.replace(NOT_IN_SHEET_NAMES, " ").trim();
  const name = cutUnits(cleaned, SHEET_NAME_UNITS).replace(QUOTES_AND_SPACE_AT_ENDS, "");
  return name === "" || name.toLowerCase() === "history" ? DEFAULT_SHEET_NAME : name;
}
