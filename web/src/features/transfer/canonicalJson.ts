import { isPlainObject } from "@/app/model/plainData";

function kindOf(value: unknown): string {
  if (value === undefined) return "undefined";
  if (typeof value !== "object") return typeof value;
  // A class instance, a map or a date: its own tag says what it is.
  return Object.prototype.toString.call(value).slice("[object ".length, -1);
}

function write(value: unknown, out: string[]): void {
  if (value === null) {
    out.push("null");
    return;
  }
  switch (typeof value) {
    case "boolean":
      out.push(value ? "true" : "false");
      return;
    case "number":
      if (!Number.isFinite(value)) throw new Error("canonicalJson: not a finite number");
      // The shortest text that reads back as the same double; -0 is written "0".
      out.push(JSON.stringify(value));
      return;
    case "string":
      // Escapes quote, backslash and controls (\b \t \n \f \r, else \u00xx) and unpaired
      // surrogates (\udxxx); the slash, U+2028 and all other text stay as they are.
      out.push(JSON.stringify(value));
      return;
    case "object":
      break;
    default:
      throw new Error(`canonicalJson: ${kindOf(value)} is not JSON`);
  }
  if (Array.isArray(value)) {
    out.push("[");
    value.forEach((item: unknown, i) => {
      if (i > 0) out.push(",");
      write(item, out);
    });
    out.push("]");
    return;
  }
  if (!isPlainObject(value)) throw new Error(`canonicalJson: ${kindOf(value)} is not JSON`);
  // The default sort compares UTF-16 code units, as the canonical form orders member names.
  const names = Object.keys(value)
    .filter((name) => value[name] !== undefined)
    .sort();
  out.push("{");
  names.forEach((name, i) => {
    if (i > 0) out.push(",");
    out.push(JSON.stringify(name), ":");
    write(value[name], out);
  });
  out.push("}");
}

/**
 * The one text of a JSON value that every writer agrees on (RFC 8785): no white space, members
 * sorted, numbers in their shortest form, members whose value is absent left out.
 */
export function canonicalJson(value: unknown): string {
  const out: string[] = [];
  write(value, out);
  return out.join("");
}
