import { cleanText } from "./cleanText";
import { TEMPLATES_EXTENSION } from "./limits";

// Characters no file name may hold on the computers the file travels between.
const NOT_IN_NAMES = /[\\/:*?"<>|]+/g;
// Names Windows keeps for devices, whatever the extension.
const DEVICE_NAME = /^(?:con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;
const LONGEST = 120;
const FALLBACK = "template";

/** The suggested name of a file holding a template called `name` (or the export's own title). */
export function templatesFileName(name: string): string {
  const cleaned = cleanText(name.replace(NOT_IN_NAMES, " "), Number.POSITIVE_INFINITY).replace(/^\.+/, "");
  let base = Array.from(cleaned).slice(0, LONGEST).join("").trim();
  if (DEVICE_NAME.test(base)) base += " template";
  if (base === "") base = FALLBACK;
  return `${base}.${TEMPLATES_EXTENSION}`;
}
