/**
 * Dates written in figures read left to right everywhere in the program, day first, as
 * DD/MM/YYYY (the history's date column, a batch's rows). The Arabic locale's own formats put a
 * right-to-left mark after the day and the month, which turns the date round (the year on the
 * left); such a date is written again as DD/MM/YYYY and isolated left to right, whatever stands
 * around it (a time, a label).
 */
const RIGHT_TO_LEFT_MARKS = /[\u200F\u061C]/g;
const FIGURE_DATE = /(\d{1,2})\/(\d{1,2})\/(\d{4})/g;

export function leftToRightDates(text: string): string {
  return text
    .replace(RIGHT_TO_LEFT_MARKS, "")
    .replace(FIGURE_DATE, (_, d: string, m: string, y: string) => `\u2066${d.padStart(2, "0")}/${m.padStart(2, "0")}/${y}\u2069`);
}
