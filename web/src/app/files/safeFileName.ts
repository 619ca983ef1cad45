/** Suggested file names made from free text: template names, payees, dates, batch names. */

// Characters no file name may hold on the computers a file travels between; a run becomes one "-".
const RESERVED_RUN = /[\\/:*?"<>|]+/g;
const CONTROL = /\p{Cc}/gu;
const WHITE_SPACE_RUN = /\s+/gu;
const MAX_UTF8_BYTES = 200;
const FALLBACK = "file";

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

/** The longest start of `text` made of whole characters whose UTF-8 form fits in `limit` bytes. */
function cutToUtf8Bytes(text: string, limit: number): string {
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    bytes += utf8Length(char.codePointAt(0) ?? 0);
    if (bytes > limit) break;
    end += char.length;
  }
  return text.slice(0, end);
}

export function safeFileName(text: string): string {
  const cleaned = text.replace(RESERVED_RUN, "-").replace(CONTROL, " ").replace(WHITE_SPACE_RUN, " ").trim();
  return cutToUtf8Bytes(cleaned, MAX_UTF8_BYTES).trim() || FALLBACK;
}
