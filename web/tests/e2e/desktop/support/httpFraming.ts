// Where each HTTP/1.1 message begins and ends in a byte stream, for a proxy that passes the bytes on
// as they came: the head, the body (by Content-Length or chunked, its framing left in), and the
// body's first bytes decoded, which is where an IPP request names its operation. Several messages
// may follow each other on one kept-alive connection, and a read may end anywhere in one.

/** How many of a body's first bytes are handed over decoded: an IPP request's version and operation. */
export const PREFIX_BYTES = 4;
const HEAD_LIMIT = 64 * 1024;
const CRLF = Buffer.from("\r\n");
const HEAD_END = Buffer.from("\r\n\r\n");

export interface MessageHead {
  /** "POST /jobs/ HTTP/1.1", or "HTTP/1.1 200 OK". */
  readonly startLine: string;
  /** Header values by lower-case name. */
  readonly headers: ReadonlyMap<string, string>;
  /** A response's status; null for a request. */
  readonly status: number | null;
}

export type Framed =
  /** The message's head, with its bytes as they came. */
  | { kind: "head"; head: MessageHead; raw: Buffer }
  /** Bytes of the body as they came, chunk framing included. */
  | { kind: "body"; raw: Buffer }
  /** The body's first `PREFIX_BYTES` bytes decoded (fewer for a shorter body), once per message. */
  | { kind: "prefix"; bytes: Buffer }
  | { kind: "end" };

type State =
  | { at: "head" }
  | { at: "length"; left: number }
  | { at: "chunkSize" }
  | { at: "chunkData"; left: number }
  | { at: "chunkEnd"; left: number }
  | { at: "trailer" }
  | { at: "untilClose" };

function parseHead(raw: Buffer, side: "request" | "response"): MessageHead {
  const [startLine = "", ...lines] = raw.toString("latin1").trimEnd().split("\r\n");
  const headers = new Map<string, string>();
  for (const line of lines) {
    const colon = line.indexOf(":");
    if (colon > 0) headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
  }
  const status = side === "response" ? Number(startLine.split(" ")[1]) : null;
  if (status !== null && !Number.isInteger(status)) throw new Error(`not an HTTP response: ${JSON.stringify(startLine)}`);
  return { startLine, headers, status };
}

/** Frames one direction of a connection: requests (client to server) or responses. */
export class HttpFraming {
  private state: State = { at: "head" };
  private pending: Buffer = Buffer.alloc(0);
  private prefix: Buffer[] = [];
  private prefixLength = 0;
  private prefixGiven = false;

  constructor(private readonly side: "request" | "response") {}

  /** The messages' pieces in `chunk` (and whatever an earlier read left unfinished), in order. */
  push(chunk: Buffer): Framed[] {
    const out: Framed[] = [];
    this.pending = this.pending.length === 0 ? chunk : Buffer.concat([this.pending, chunk]);
    while (this.pending.length > 0 && this.step(out));
    return out;
  }

  /** Reads what it can in the current state; false when it needs more bytes. */
  private step(out: Framed[]): boolean {
    const state = this.state;
    switch (state.at) {
      case "head": {
        const end = this.pending.indexOf(HEAD_END);
        if (end < 0) {
          if (this.pending.length > HEAD_LIMIT) throw new Error("an HTTP head longer than 64 KiB");
          return false;
        }
        const raw = this.take(end + HEAD_END.length);
        const head = parseHead(raw, this.side);
        out.push({ kind: "head", head, raw });
        this.prefix = [];
        this.prefixLength = 0;
        this.prefixGiven = false;
        this.state = this.bodyOf(head);
        if (this.state.at === "length" && this.state.left === 0) this.finish(out);
        return true;
      }
      case "length":
      case "chunkData": {
        const raw = this.take(Math.min(state.left, this.pending.length));
        state.left -= raw.length;
        out.push({ kind: "body", raw });
        this.collect(raw, out);
        if (state.left > 0) return true;
        if (state.at === "length") this.finish(out);
        else this.state = { at: "chunkEnd", left: CRLF.length };
        return true;
      }
      case "chunkEnd": {
        const raw = this.take(Math.min(state.left, this.pending.length));
        state.left -= raw.length;
        out.push({ kind: "body", raw });
        if (state.left === 0) this.state = { at: "chunkSize" };
        return true;
      }
      case "chunkSize":
      case "trailer": {
        const end = this.pending.indexOf(CRLF);
        if (end < 0) return false;
        const raw = this.take(end + CRLF.length);
        out.push({ kind: "body", raw });
        const line = raw.subarray(0, end).toString("latin1");
        if (state.at === "trailer") {
          if (line === "") this.finish(out);
          return true;
        }
        const size = Number.parseInt(line.split(";")[0]!.trim(), 16);
        if (!Number.isInteger(size) || size < 0) throw new Error(`a bad chunk size: ${JSON.stringify(line)}`);
        this.state = size === 0 ? { at: "trailer" } : { at: "chunkData", left: size };
        return true;
      }
      case "untilClose": {
        const raw = this.take(this.pending.length);
        out.push({ kind: "body", raw });
        this.collect(raw, out);
        return true;
      }
    }
  }

  private bodyOf(head: MessageHead): State {
    const status = head.status;
    // Interim answers (100 Continue), and answers that never carry a body.
    if (status !== null && (status < 200 || status === 204 || status === 304)) return { at: "length", left: 0 };
    if (/\bchunked\b/i.test(head.headers.get("transfer-encoding") ?? "")) return { at: "chunkSize" };
    const length = head.headers.get("content-length");
    if (length !== undefined) {
      const left = Number(length);
      if (!Number.isInteger(left) || left < 0) throw new Error(`a bad Content-Length: ${JSON.stringify(length)}`);
      return { at: "length", left };
    }
    // A request says its length; a response that does not runs until the connection closes.
    return status === null ? { at: "length", left: 0 } : { at: "untilClose" };
  }

  private take(count: number): Buffer {
    const taken = this.pending.subarray(0, count);
    this.pending = this.pending.subarray(count);
    return taken;
  }

  private collect(decoded: Buffer, out: Framed[]): void {
    if (this.prefixGiven) return;
    const wanted = decoded.subarray(0, PREFIX_BYTES - this.prefixLength);
    this.prefix.push(wanted);
    this.prefixLength += wanted.length;
    if (this.prefixLength === PREFIX_BYTES) this.givePrefix(out);
  }

  private givePrefix(out: Framed[]): void {
    this.prefixGiven = true;
    out.push({ kind: "prefix", bytes: Buffer.concat(this.prefix) });
  }

  private finish(out: Framed[]): void {
    if (!this.prefixGiven) this.givePrefix(out);
    out.push({ kind: "end" });
    this.state = { at: "head" };
  }
}
