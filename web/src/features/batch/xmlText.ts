/**
 * The text of a spreadsheet's text element (a shared text, an inline text, a formula's text result)
 * from its XML: its runs joined, phonetic guides left out, entities and Excel's own "_x000D_"
 * escapes read, CDATA sections kept as written, and Windows line breaks made single.
 */

const ENTITY = /&(?:quot|apos|gt|lt|amp|#x?([\da-fA-F]+));/gi;
const NAMED: Readonly<Record<string, string>> = { "&quot;": '"', "&apos;": "'", "&gt;": ">", "&lt;": "<", "&amp;": "&" };
const EXCEL_ESCAPE = /_x([\da-fA-F]{4})_/gi;

function unescapeEntities(text: string): string {
  if (!text.includes("&") && !text.includes("_x")) return text;
  return text
    .replace(ENTITY, (entity: string, code: string | undefined) => {
      const named = NAMED[entity.toLowerCase()];
      if (named !== undefined) return named;
      const point = Number.parseInt(code ?? "", /x/i.test(entity) ? 16 : 10);
      return Number.isFinite(point) && point >= 0 && point <= 0x10ffff ? String.fromCodePoint(point) : entity;
    })
    .replace(EXCEL_ESCAPE, (_, code: string) => String.fromCharCode(Number.parseInt(code, 16)));
}

/** XML text content read: entities and escapes, CDATA sections as written, CR LF as LF. */
export function unescapeXmlText(text: string): string {
  let out = "";
  let rest = text;
  for (let at = rest.indexOf("<![CDATA["); at >= 0; at = rest.indexOf("<![CDATA[")) {
    const end = rest.indexOf("]]>", at);
    if (end < 0) break;
    out += unescapeEntities(rest.slice(0, at)) + rest.slice(at + 9, end);
    rest = rest.slice(end + 3);
  }
  out += unescapeEntities(rest);
  return out.includes("\r\n") ? out.replace(/\r\n/g, "\n") : out;
}

const FIRST_TEXT = /^\s*<(?:[\w.-]+:)?t(?:\s[^>]*)?>([\s\S]*?)<\/(?:[\w.-]+:)?t>/;
const RUN_TEXT = /<(?:[\w.-]+:)?t(?:\s[^>]*)?>([\s\S]*?)<\/(?:[\w.-]+:)?t>/g;
const PHONETIC = /<(?:[\w.-]+:)?rPh\b[\s\S]*?<\/(?:[\w.-]+:)?rPh>/g;
const EMPTY_TEXT = /^\s*<(?:[\w.-]+:)?t(?:\s[^>]*)?\/>/;

/** The text of a shared or inline text element's content (what lies inside `si` or `is`). */
export function richText(xml: string): string {
  const plain = FIRST_TEXT.exec(xml);
  if (plain) return unescapeXmlText(plain[1]!);
  if (EMPTY_TEXT.test(xml)) return "";
  const runs = xml.includes("rPh") ? xml.replace(PHONETIC, "") : xml;
  let text = "";
  for (const match of runs.matchAll(RUN_TEXT)) text += match[1];
  return unescapeXmlText(text);
}
