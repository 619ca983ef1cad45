/** Excel's day serials and numbers as plain decimal text. */
import { dayNumberToDate, formatIsoDate } from "@/app/model/dates";

const SECONDS_PER_DAY = 86_400;
/** The serial of 1970-01-01 in Excel's 1900 date system. */
export const UNIX_EPOCH_SERIAL = 25_569;
/** Excel's 29 February 1900, a day that never was. */
const PHANTOM_LEAP_DAY = 60;
/** Days between the 1900 and 1904 date systems' day 0. */
export const DATE_1904_OFFSET = 1_462;

/** The calendar day of an Excel day serial (1900 date system), or null. */
export function excelSerialToIso(serial: number): string | null {
  if (typeof serial !== "number" || !Number.isFinite(serial)) return null;
  // Half a second absorbs floating-point error in times of day (0.99999999 is still that day).
  const d = Math.floor(serial + 0.5 / SECONDS_PER_DAY);
  if (d < 1 || d === PHANTOM_LEAP_DAY) return null;
  // Serials before the phantom day count it as if it had been, so they are one day off.
  const days = d < PHANTOM_LEAP_DAY ? d - UNIX_EPOCH_SERIAL + 1 : d - UNIX_EPOCH_SERIAL;
  const date = dayNumberToDate(days);
  if (date.y > 9999) return null;
  return formatIsoDate(date);
}

const EXPONENT_FORM = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/;

/**
 * A number as plain decimal text with 15 significant digits (what a spreadsheet keeps), no exponent,
 * no trailing zeros: 0.1 + 0.2 reads as 0.3. Null for NaN and infinities.
 */
export function numberToDecimalText(value: number): string | null {
  if (typeof value !== "number" || !Number.isFinite(value)) return null;
  // Whole numbers of up to 15 digits are already what 15 significant digits would give.
  if (Number.isInteger(value) && Math.abs(value) < 1e15) return value === 0 ? "0" : String(value);
  let text = value.toPrecision(15);
  const exp = EXPONENT_FORM.exec(text);
  if (exp) {
    const [, sign = "", lead = "", rest = "", power = "0"] = exp;
    const digits = lead + rest;
    const point = 1 + Number(power);
    if (point <= 0) text = `${sign}0.${"0".repeat(-point)}${digits}`;
    else if (point >= digits.length) text = sign + digits + "0".repeat(point - digits.length);
    else text = `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
  }
  if (text.includes(".")) text = text.replace(/0+$/, "").replace(/\.$/, "");
  return text === "-0" ? "0" : text;
}
