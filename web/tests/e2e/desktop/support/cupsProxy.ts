// A proxy between the program and the private CUPS server that can cut the connection of one kind
// of request, for tests of what the program concludes from a request the server never answered. It
// listens on a Unix socket of its own and passes every connection on to the server's socket, byte for
// byte, until the test's mode says otherwise:
// - "cutCancel": a Cancel-Job never reaches the server; its connection is closed as soon as its
//   operation is known (the server may have had the request's head, never its operation);
// - "cutReleaseAnswer": a Release-Job reaches the server, which carries it out, but its answer is read
//   and kept back, and the program's connection is closed `delayMs` later;
// - "mend": everything passes.
// Runs in the test's own process: the program is started with `CUPS_SERVER` naming `socket`, while
// the test's CUPS tools go on talking to the server itself.
import { rmSync } from "node:fs";
import { connect, createServer, type Server, type Socket } from "node:net";
import { HttpFraming, PREFIX_BYTES, type Framed } from "./httpFraming";

export type ProxyMode = { kind: "mend" } | { kind: "cutCancel" } | { kind: "cutReleaseAnswer"; delayMs: number };

const OPERATIONS: Record<number, string> = {
  0x0002: "Print-Job",
  0x0004: "Validate-Job",
  0x0005: "Create-Job",
  0x0006: "Send-Document",
  0x0008: "Cancel-Job",
  0x0009: "Get-Job-Attributes",
  0x000a: "Get-Jobs",
  0x000b: "Get-Printer-Attributes",
  0x000c: "Hold-Job",
  0x000d: "Release-Job",
  0x0014: "Set-Job-Attributes",
  0x003b: "Close-Job",
  0x4001: "CUPS-Get-Default",
  0x4002: "CUPS-Get-Printers",
  0x4005: "CUPS-Get-Classes",
};
const CANCEL_JOB = 0x0008;
const RELEASE_JOB = 0x000d;

/** One IPP request the proxy saw, in the order their operations became known. */
export interface SeenRequest {
  /** "Cancel-Job", "Release-Job", … ("0x…" for one not in the table above). */
  readonly operation: string;
  /** When its operation became known (Date.now()). */
  readonly at: number;
  /** "request": it never reached the server; "answer": the server's answer never reached the program. */
  readonly cut: "request" | "answer" | null;
  /** For a kept-back answer, when the program's connection is to be closed (Date.now()); else null. */
  readonly closesAt: number | null;
  /** For a kept-back answer, when the program's connection was closed; null until then. */
  readonly closedAt: number | null;
}

export interface CupsProxy {
  /** The socket the program is to be given as `CUPS_SERVER`. */
  readonly socket: string;
  setMode(mode: ProxyMode): void;
  /**
   * Where the list of requests seen stands now: `seen(mark)` lists only those seen after it. (A time
   * would not do: a request seen in the same millisecond as a mark taken after it would count.)
   */
  mark(): number;
  /** Every IPP request seen after `since` (a `mark()`; all when left out), in order. */
  seen(since?: number): SeenRequest[];
  /** Stops listening and ends every connection. */
  close(): void;
}

const operationName = (id: number) => OPERATIONS[id] ?? `0x${id.toString(16).padStart(4, "0")}`;

/** Starts a proxy listening on `socket` (a path; replaced if left over) that passes connections on to `server`. */
export async function startCupsProxy(socket: string, server: string): Promise<CupsProxy> {
  let mode: ProxyMode = { kind: "mend" };
  const seen: SeenRequest[] = [];
  const sockets = new Set<Socket>();
  const timers = new Set<NodeJS.Timeout>();
  const track = (connection: Socket) => {
    sockets.add(connection);
    connection.on("close", () => sockets.delete(connection));
  };

  const listener: Server = createServer((client) => {
    track(client);
    const upstream = connect(server);
    track(upstream);
    relay(client, upstream, {
      mode: () => mode,
      saw: (entry) => seen.push(entry),
      later: (ms, action) => {
        const timer = setTimeout(() => {
          timers.delete(timer);
          action();
        }, ms);
        timers.add(timer);
      },
    });
  });
  rmSync(socket, { force: true });
  await new Promise<void>((resolve, reject) => {
    listener.once("error", reject);
    listener.listen(socket, () => {
      listener.off("error", reject);
      resolve();
    });
  });

  return {
    socket,
    setMode(next) {
      mode = next;
    },
    mark() {
      return seen.length;
    },
    seen(since = 0) {
      return seen.slice(since);
    },
    close() {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      for (const connection of sockets) connection.destroy();
      listener.close();
    },
  };
}

interface RelayContext {
  mode(): ProxyMode;
  saw(entry: SeenRequest): void;
  later(ms: number, action: () => void): void;
}

/** A request on its way to the server: held back from its body's start until its operation is known. */
interface Outgoing {
  held: Buffer[] | null;
  /** How long to keep the connection open once its answer is kept back; null to pass the answer on. */
  keepAnswerMs: number | null;
}

function relay(client: Socket, upstream: Socket, context: RelayContext): void {
  const requests = new HttpFraming("request");
  const responses = new HttpFraming("response");
  // Requests in the order their answers are due (HTTP/1.1 answers in order).
  const awaiting: Outgoing[] = [];
  let current: Outgoing | null = null;
  // Once a request or an answer is cut, nothing more passes either way.
  let cut = false;

  const cutBoth = () => {
    cut = true;
    client.destroy();
    upstream.destroy();
  };
  // A large document must not pile up here: the side that sends waits while the other is full.
  const toServer = (raw: Buffer) => {
    if (!upstream.write(raw)) client.pause();
  };
  const toClient = (raw: Buffer) => {
    if (!client.write(raw)) upstream.pause();
  };
  upstream.on("drain", () => client.resume());
  client.on("drain", () => upstream.resume());

  const fromClient = (piece: Framed) => {
    switch (piece.kind) {
      case "head":
        // The head goes at once: a client that asks for "100 Continue" may wait for it before its body.
        current = { held: [], keepAnswerMs: null };
        awaiting.push(current);
        toServer(piece.raw);
        return;
      case "body":
        if (current?.held) current.held.push(piece.raw);
        else toServer(piece.raw);
        return;
      case "prefix": {
        if (!current) return;
        const id = piece.bytes.length === PREFIX_BYTES ? piece.bytes.readUInt16BE(2) : null;
        const mode = context.mode();
        if (id !== null) {
          const at = Date.now();
          if (id === CANCEL_JOB && mode.kind === "cutCancel") {
            context.saw({ operation: operationName(id), at, cut: "request", closesAt: null, closedAt: null });
            cutBoth();
            return;
          }
          // Seen once its answer is kept back: when that happens is what a test waits for.
          if (id === RELEASE_JOB && mode.kind === "cutReleaseAnswer") current.keepAnswerMs = mode.delayMs;
          else context.saw({ operation: operationName(id), at, cut: null, closesAt: null, closedAt: null });
        }
        for (const raw of current.held ?? []) toServer(raw);
        current.held = null;
        return;
      }
      case "end":
        current = null;
        return;
    }
  };

  const fromServer = (piece: Framed) => {
    if (piece.kind === "head") {
      // "100 Continue" is no request's answer: the answer follows it.
      const answered = (piece.head.status ?? 0) >= 200 ? awaiting.shift() : undefined;
      if (answered?.keepAnswerMs != null) {
        const at = Date.now();
        const seen = { operation: operationName(RELEASE_JOB), at, cut: "answer" as const, closesAt: at + answered.keepAnswerMs, closedAt: null as number | null };
        context.saw(seen);
        cut = true;
        upstream.destroy();
        context.later(answered.keepAnswerMs, () => {
          client.destroy();
          seen.closedAt = Date.now();
        });
        return;
      }
      toClient(piece.raw);
      return;
    }
    if (piece.kind === "body") toClient(piece.raw);
  };

  const pass = (framing: HttpFraming, handle: (piece: Framed) => void) => (chunk: Buffer) => {
    if (cut) return;
    let pieces: Framed[];
    try {
      pieces = framing.push(chunk);
    } catch (error) {
      // Bytes that frame as no HTTP are nothing libcups or cupsd sends: say so, and end the connection.
      console.error(`cups proxy: ${error instanceof Error ? error.message : String(error)}`);
      cutBoth();
      return;
    }
    for (const piece of pieces) {
      if (cut) return;
      handle(piece);
    }
  };
  client.on("data", pass(requests, fromClient));
  upstream.on("data", pass(responses, fromServer));

  client.on("end", () => {
    if (!cut) upstream.end();
  });
  upstream.on("end", () => {
    if (!cut) client.end();
  });
  client.on("close", () => {
    if (!cut) upstream.destroy();
  });
  upstream.on("close", (hadError) => {
    if (!cut && hadError) client.destroy();
  });
  client.on("error", () => cutBoth());
  upstream.on("error", () => {
    if (!cut) {
      cut = true;
      client.destroy();
    }
  });
}
