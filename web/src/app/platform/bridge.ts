// The one way the page calls the host: `invoke(cmd, args)` over the command channel
// (fetch POST to "ipc://localhost/<command>"). Resolves with the host's JSON answer, or with the bytes
// of an answer the host sends as bytes (a file read); rejects with the host's JSON rejection value
// as is (usually a text such as "SqlRefused").

import { hostInternals } from "./shell";

export const COMMAND_ORIGIN = "ipc://localhost";
const SECRET_HEADER = "x-tallyquill-secret";
const BYTES_TYPE = "application/octet-stream";

export type InvokeArgs = Record<string, unknown> | Uint8Array;

export interface InvokeOptions {
  /** Extra request headers; commands with a raw byte body read their parameters from them. */
  headers?: Record<string, string>;
}

export function commandUrl(cmd: string): string {
  return `${COMMAND_ORIGIN}/${encodeURIComponent(cmd)}`;
}

function parseAnswer(text: string): unknown {
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}, options: InvokeOptions = {}): Promise<T> {
  const internals = hostInternals();
  if (internals === null) throw new Error(`${cmd}: the desktop host is not available`);
  const raw = args instanceof Uint8Array;
  const headers: Record<string, string> = {
    ...options.headers,
    "content-type": raw ? BYTES_TYPE : "application/json",
    [SECRET_HEADER]: internals.secret,
  };
  const body: BodyInit = raw ? (args as Uint8Array<ArrayBuffer>) : JSON.stringify(args);
  const response = await fetch(commandUrl(cmd), { method: "POST", headers, body });
  if (response.ok && response.headers.get("content-type") === BYTES_TYPE) return new Uint8Array(await response.arrayBuffer()) as T;
  const answer = parseAnswer(await response.text());
  if (!response.ok) throw answer;
  return answer as T;
}
