/**
 * The content scan: a templates file carries layouts only, so any text that looks like an encoded
 * picture or a blob of data is refused before anything else reads the file. Signatures and stamps
 * stay on the computer they were made on.
 */
import { isPlainObject } from "@/app/model/plainData";
import { cutUnits } from "@/app/model/cutUnits";
import { ISSUES_SHOWN, transferLimits } from "./limits";

// "data:" with a media type, parameters and the comma; or "data:" and white space before the rest,
// the way an URL is hidden from a plainer check.
const DATA_URL =
  /\bdata:[a-z0-9.+-]*(?:\/[a-z0-9.+-]*)?(?:;[a-z0-9.+=-]*)*,|data:\s+(?:(?:image|text|application|audio|video|font|model|multipart|message)\/[a-z0-9.+-]+)?(?:;[a-z0-9.+=-]*)*,/i;
const SVG_TAG = /<svg[\s>/]/i;
const BASE64_RUN = /[A-Za-z0-9+/]+={0,2}/g;
const MIN_RUN = 40;
const MIN_BLOB = 64;
// How PNG, JPEG, GIF, WebP, SVG and XML files begin once base64-encoded.
const IMAGE_START = /^(?:iVBORw0KGgo|\/9j\/4|R0lGOD[dl]h|UklGR|PHN2Zy|PD94bWwg)/;
const FORBIDDEN_KEYS: ReadonlySet<string> = new Set(["__proto__", "constructor", "prototype"]);
const SHOWN_KEY = 40;

const hasMixedCase = (run: string): boolean => /[A-Z]/.test(run) && /[a-z]/.test(run) && /[0-9]/.test(run);

/** The one problem of a text, or null: the first check that matches wins. */
function textProblem(text: string): string | null {
  if (text.length > transferLimits.text) return `is longer than ${transferLimits.text} characters`;
  if (DATA_URL.test(text)) return "holds a data: URL";
  if (SVG_TAG.test(text)) return "holds an embedded image";
  const runs = (text.match(BASE64_RUN) ?? []).filter((run) => run.length >= MIN_RUN);
  if (runs.some((run) => IMAGE_START.test(run))) return "holds an embedded image";
  if (runs.some((run) => run.length >= MIN_BLOB && hasMixedCase(run))) return "holds a base64 blob";
  return null;
}

/**
 * Issues ("path: problem", the path "file" at the top) for every text, number and member name of a
 * parsed file that a template never holds; at most 10. The top-level checksum is not looked at.
 */
export function findEmbeddedData(value: unknown): string[] {
  const issues: string[] = [];
  const add = (path: string, problem: string): void => {
    issues.push(`${path === "" ? "file" : path}: ${problem}`);
  };
  const visit = (node: unknown, path: string): void => {
    if (typeof node === "string") {
      const problem = textProblem(node);
      if (problem) add(path, problem);
    } else if (typeof node === "number") {
      if (!Number.isFinite(node)) add(path, "is not a finite number");
    } else if (Array.isArray(node)) {
      for (let i = 0; i < node.length && issues.length < ISSUES_SHOWN; i += 1) visit(node[i], `${path}[${i}]`);
    } else if (isPlainObject(node)) {
      for (const key of Object.keys(node)) {
        if (issues.length >= ISSUES_SHOWN) return;
        const shown = cutUnits(key, SHOWN_KEY);
        const at = path === "" ? shown : `${path}.${shown}`;
        if (FORBIDDEN_KEYS.has(key)) add(at, "a forbidden key");
        else if (key.length > transferLimits.short) add(at, `a key longer than ${transferLimits.short} characters`);
        else if (!(path === "" && key === "checksum")) visit(node[key], at);
      }
    }
  };
  visit(value, "");
  return issues.slice(0, ISSUES_SHOWN);
}
