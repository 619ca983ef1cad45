import { isIsoDate } from "@/app/model/dates";

/**
 * The weekday of a calendar date, long form, in Arabic (Egypt) or English (Great Britain). The
 * date is a day, not an instant: it is read and named in UTC so no time zone can move it.
 */
export function weekdayName(iso: string, lang: "en" | "ar"): string {
  if (!isIsoDate(iso)) return "";
  return new Date(`${iso}T00:00:00Z`).toLocaleDateString(lang === "ar" ? "ar-EG" : "en-GB", { weekday: "long", timeZone: "UTC" });
}
