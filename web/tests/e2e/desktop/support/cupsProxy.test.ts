// The cutting proxy against a fake print server on a Unix socket: what passes arrives byte for byte
// (kept-alive connections, chunked bodies, "100 Continue", reads that end anywhere), a cut Cancel-Job
// never reaches the server, and a Release-Job's answer is kept back while the server carries it out.
import { mkdtempSync, rmSync } from "node:fs";
import { connect, createServer, type Server, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startCupsProxy, type CupsProxy } from "./cupsProxy";
import { HttpFraming, type Framed } from "./httpFraming";

const OP = { getJob: 0x0009, getPrinter: 0x000b, sendDocument: 0x0006, cancel: 0x0008, release: 0x000d } as const;

/** An IPP request's bytes: its head, then a body of the operation and `extra` bytes after it. */
function ippRequest(op: number, { chunked = false, expect = false, extra = 0 } = {}): Buffer {
  const body = Buffer.concat([Buffer.from([0x02, 0x00, op >> 8, op & 0xff, 0, 0, 0, 1, 0x03]), Buffer.alloc(extra, 0x25)]);
  const head = [
    "POST /jobs/ HTTP/1.1",
    "Host: localhost",
    "Content-Type: application/ipp",
    chunked ? "Transfer-Encoding: chunked" : `Content-Length: ${body.length}`,
    ...(expect ? ["Expect: 100-continue"] : []),
  ].join("\r\n");
  if (!chunked) return Buffer.concat([Buffer.from(`${head}\r\n\r\n`), body]);
  // The operation falls across the first two chunks.
  const chunks = [body.subarray(0, 3), body.subarray(3)].map((part) => Buffer.concat([Buffer.from(`${part.length.toString(16)};x=y\r\n`), part, Buffer.from("\r\n")]));
  return Buffer.concat([Buffer.from(`${head}\r\n\r\n`), ...chunks, Buffer.from("0\r\nX-Trailer: 1\r\n\r\n")]);
}

/** The fake server's answer to an operation: chunked for Get-Job-Attributes, with a length otherwise. */
function answerTo(op: number): Buffer {
  const body = `answer to ${op}`;
  if (op === OP.getJob) return Buffer.from(`HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n${body.length.toString(16)}\r\n${body}\r\n0\r\n\r\n`);
  return Buffer.from(`HTTP/1.1 200 OK\r\nContent-Length: ${body.length}\r\n\r\n${body}`);
}

interface FakeServer {
  server: Server;
  /** Per connection, every byte received. */
  received: Buffer[][];
  /** Operations of the requests received whole, in order. */
  whole: number[];
  /** Everything it sent, per connection. */
  sent: Buffer[][];
}

function fakeServer(socket: string): Promise<FakeServer> {
  const fake: FakeServer = { server: createServer(), received: [], whole: [], sent: [] };
  fake.server.on("connection", (connection) => {
    const received: Buffer[] = [];
    const sent: Buffer[] = [];
    fake.received.push(received);
    fake.sent.push(sent);
    const framing = new HttpFraming("request");
    const send = (bytes: Buffer) => {
      sent.push(bytes);
      connection.write(bytes);
    };
    let op = -1;
    connection.on("data", (chunk: Buffer) => {
      received.push(chunk);
      for (const piece of framing.push(chunk)) {
        if (piece.kind === "head" && piece.head.headers.get("expect") === "100-continue") send(Buffer.from("HTTP/1.1 100 Continue\r\n\r\n"));
        if (piece.kind === "prefix") op = piece.bytes.readUInt16BE(2);
        if (piece.kind === "end") {
          fake.whole.push(op);
          send(answerTo(op));
        }
      }
    });
    connection.on("error", () => undefined);
  });
  return new Promise((resolve) => fake.server.listen(socket, () => resolve(fake)));
}

/** The program's side of one connection: sends requests, reads answers, sees the connection end. */
class Client {
  private readonly framing = new HttpFraming("response");
  private readonly answers: { status: number; body: string }[] = [];
  private answer: { status: number; body: Buffer[] } | null = null;
  private waiting: (() => void) | null = null;
  readonly received: Buffer[] = [];
  readonly closed: Promise<number>;
  private readonly socket: Socket;

  constructor(path: string) {
    this.socket = connect(path);
    this.socket.on("error", () => undefined);
    this.closed = new Promise((resolve) => this.socket.on("close", () => resolve(Date.now())));
    this.socket.on("data", (chunk: Buffer) => {
      this.received.push(chunk);
      for (const piece of this.framing.push(chunk)) this.take(piece);
      this.waiting?.();
    });
    this.socket.on("close", () => this.waiting?.());
  }

  private take(piece: Framed): void {
    if (piece.kind === "head" && (piece.head.status ?? 0) >= 200) this.answer = { status: piece.head.status ?? 0, body: [] };
    if (piece.kind === "body" && this.answer) this.answer.body.push(piece.raw);
    if (piece.kind === "end" && this.answer) {
      this.answers.push({ status: this.answer.status, body: Buffer.concat(this.answer.body).toString("latin1") });
      this.answer = null;
    }
  }

  /** Writes `bytes` whole, or a byte at a time. */
  async send(bytes: Buffer, byteByByte = false): Promise<void> {
    if (!byteByByte) {
      this.socket.write(bytes);
      return;
    }
    for (const byte of bytes) {
      this.socket.write(Buffer.from([byte]));
      await new Promise((resolve) => setImmediate(resolve));
    }
  }

  /** Waits until `count` final answers have come, or the connection ended; those that came. */
  async answersUntil(count: number): Promise<{ status: number; body: string }[]> {
    while (this.answers.length < count && !this.socket.closed) await new Promise<void>((resolve) => (this.waiting = resolve));
    return this.answers;
  }

  end(): void {
    this.socket.end();
  }
}

let folder = "";
let fake: FakeServer;
let proxy: CupsProxy;

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "tallyquill-cups-proxy-"));
  fake = await fakeServer(join(folder, "server.sock"));
  proxy = await startCupsProxy(join(folder, "proxy.sock"), join(folder, "server.sock"));
});

afterEach(() => {
  proxy.setMode({ kind: "mend" });
  fake.received.length = 0;
  fake.whole.length = 0;
  fake.sent.length = 0;
});

afterAll(() => {
  proxy.close();
  fake.server.close();
  rmSync(folder, { recursive: true, force: true });
});

describe("what the proxy passes", () => {
  const modes = [{ kind: "mend" }, { kind: "cutCancel" }, { kind: "cutReleaseAnswer", delayMs: 0 }] as const;
  it.each([
    ["whole writes", false],
    ["a byte at a time", true],
  ])("reaches each side byte for byte, over one kept-alive connection, in every mode (%s)", async (_, byteByByte) => {
    for (const mode of modes) {
      proxy.setMode(mode);
      const since = proxy.mark();
      const requests = [
        ippRequest(OP.getPrinter),
        ippRequest(OP.sendDocument, { chunked: true, expect: true, extra: byteByByte ? 300 : 4 << 20 }),
        ippRequest(OP.getJob, { expect: true }),
      ];
      const client = new Client(proxy.socket);
      for (const [i, request] of requests.entries()) {
        await client.send(request, byteByByte);
        const answers = await client.answersUntil(i + 1);
        // A chunked answer's body keeps its framing here.
        expect(answers[i], mode.kind).toEqual({ status: 200, body: expect.stringContaining(`answer to ${[OP.getPrinter, OP.sendDocument, OP.getJob][i]}`) });
      }
      client.end();
      await client.closed;
      expect(Buffer.concat(fake.received.flat()).equals(Buffer.concat(requests)), mode.kind).toBe(true);
      expect(Buffer.concat(client.received).equals(Buffer.concat(fake.sent.flat())), mode.kind).toBe(true);
      expect(proxy.seen(since).map((entry) => [entry.operation, entry.cut]), mode.kind).toEqual([
        ["Get-Printer-Attributes", null],
        ["Send-Document", null],
        ["Get-Job-Attributes", null],
      ]);
      fake.received.length = 0;
      fake.sent.length = 0;
    }
  });
});

describe("what the proxy cuts", () => {
  it("a Cancel-Job under cutCancel: its connection ends unanswered and the server never has its operation; mended, it passes", async () => {
    proxy.setMode({ kind: "cutCancel" });
    const since = proxy.mark();
    const client = new Client(proxy.socket);
    const first = ippRequest(OP.getPrinter);
    const cancel = ippRequest(OP.cancel, { expect: true });
    await client.send(first);
    await client.answersUntil(1);
    await client.send(cancel);
    await client.closed;
    expect(await client.answersUntil(2)).toHaveLength(1);
    expect(fake.whole).toEqual([OP.getPrinter]);
    // Of the cancel, no more than its head may have reached the server.
    const reached = Buffer.concat(fake.received.flat());
    expect(reached.subarray(0, first.length).equals(first)).toBe(true);
    expect(reached.length).toBeLessThanOrEqual(first.length + cancel.indexOf("\r\n\r\n") + 4);
    expect(proxy.seen(since).map((entry) => [entry.operation, entry.cut])).toEqual([
      ["Get-Printer-Attributes", null],
      ["Cancel-Job", "request"],
    ]);

    proxy.setMode({ kind: "mend" });
    const again = new Client(proxy.socket);
    await again.send(ippRequest(OP.cancel));
    expect(await again.answersUntil(1)).toEqual([{ status: 200, body: `answer to ${OP.cancel}` }]);
    again.end();
    expect(fake.whole).toEqual([OP.getPrinter, OP.cancel]);
  });

  it.each([0, 400])("a Release-Job under cutReleaseAnswer, %i ms: the server carries it out, its answer never arrives, and the connection ends after the delay", async (delayMs) => {
    proxy.setMode({ kind: "cutReleaseAnswer", delayMs });
    const since = proxy.mark();
    const client = new Client(proxy.socket);
    await client.send(ippRequest(OP.getJob));
    await client.answersUntil(1);
    await client.send(ippRequest(OP.release, { chunked: true, expect: true }));
    const closedAt = await client.closed;
    expect(await client.answersUntil(2)).toHaveLength(1);
    expect(fake.whole).toEqual([OP.getJob, OP.release]);
    // The interim "100 Continue" passes; the answer after it does not.
    expect(Buffer.concat(client.received).toString("latin1").endsWith("HTTP/1.1 100 Continue\r\n\r\n")).toBe(true);
    const seen = proxy.seen(since);
    expect(seen.map((entry) => [entry.operation, entry.cut])).toEqual([
      ["Get-Job-Attributes", null],
      ["Release-Job", "answer"],
    ]);
    expect(seen[1]!.closesAt).toBe(seen[1]!.at + delayMs);
    expect(closedAt).toBeGreaterThanOrEqual(seen[1]!.closesAt!);
    expect(seen[1]!.closedAt).toBeGreaterThanOrEqual(seen[1]!.closesAt!);
  });
});
