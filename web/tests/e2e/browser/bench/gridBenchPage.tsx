// Runs in a production build of the page: the data grid with the batch review's columns against a
// bare React table of the same rows and cells, timed from a change to the next painted frame.
import "@/styles.css";
import { useMemo, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { DataGrid } from "@/app/ui";
import { batchColumns, batchLines, columnTexts, lineTone, type BatchLine } from "../harness/grid/batchRows";

const columns = batchColumns(columnTexts.en);
const shownText = (line: BatchLine, key: string) => (key === "n" ? `${line.n} / ${line.count}` : String(line[key as keyof BatchLine] ?? ""));

/** Resolves just after the next frame has been painted. */
function nextPaint(): Promise<number> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    });
  });
}

// What the current table exposes to the timed steps.
let controls: { tickAll(): void; editPayee(id: string, text: string): void } | null = null;

function GridApp({ lines }: { lines: BatchLine[] }) {
  const [rows, setRows] = useState(lines);
  const [selection, setSelection] = useState<string[]>([]);
  return (
    <DataGrid
      columns={columns}
      rows={rows}
      rowStatus={lineTone}
      selection={selection}
      onSelectionChange={setSelection}
      onCellEdit={(id, key, text) => setRows((list) => list.map((line) => (line.id === id ? { ...line, [key]: text } : line)))}
      selectAllLabel="Select all"
      selectRowLabel="Select"
      maxHeight={760}
      dense
    />
  );
}

function BareApp({ lines }: { lines: BatchLine[] }) {
  const [rows, setRows] = useState(lines);
  const [all, setAll] = useState(false);
  controls = {
    tickAll: () => setAll((value) => !value),
    editPayee: (id, text) => setRows((list) => list.map((line) => (line.id === id ? { ...line, payee: text } : line))),
  };
  const head = useMemo(() => columns.map((column) => <th key={column.key}>{column.header}</th>), []);
  return (
    <div style={{ maxHeight: 760, overflow: "auto" }}>
      <table>
        <thead>
          <tr>{head}</tr>
        </thead>
        <tbody>
          {rows.map((line) => (
            <tr key={line.id} style={all ? { background: "#e8ecfa" } : undefined}>
              {columns.map((column) => (
                <td key={column.key}>{column.render ? column.render(line) : shownText(line, column.key)}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

let root: Root | null = null;

function mountNow(kind: "grid" | "bare", lines: BatchLine[]): void {
  const element = document.getElementById("root")!;
  root = createRoot(element);
  flushSync(() => root!.render(kind === "grid" ? <GridApp lines={lines} /> : <BareApp lines={lines} />));
}

async function unmount(): Promise<void> {
  root?.unmount();
  root = null;
  controls = null;
  await nextPaint();
}

export interface RunFigures {
  mountMs: number;
  tickMs: number;
  untickMs: number;
  commitMs: number;
  drawnRows: number;
}

async function timed(step: () => void): Promise<number> {
  const start = performance.now();
  step();
  return (await nextPaint()) - start;
}

function setInputValue(input: HTMLInputElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

export async function runOnce(kind: "grid" | "bare", count: number): Promise<RunFigures> {
  const lines = batchLines(count);
  await nextPaint();
  const mountMs = await timed(() => mountNow(kind, lines));
  let tickMs: number;
  let untickMs: number;
  let commitMs: number;
  if (kind === "grid") {
    const box = () => document.querySelector<HTMLInputElement>("thead input[type=checkbox]")!;
    tickMs = await timed(() => box().click());
    untickMs = await timed(() => box().click());
    const cell = document.querySelector<HTMLElement>('tr[data-row-id="r3"] td[data-col="payee"]')!;
    cell.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    await nextPaint();
    const editor = cell.querySelector("input")!;
    setInputValue(editor, "Edited payee");
    commitMs = await timed(() => editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    if (!document.querySelector('tr[data-row-id="r3"] td[data-col="payee"]')!.textContent!.includes("Edited payee")) throw new Error("the edit did not land");
  } else {
    tickMs = await timed(() => flushSync(() => controls!.tickAll()));
    untickMs = await timed(() => flushSync(() => controls!.tickAll()));
    commitMs = await timed(() => flushSync(() => controls!.editPayee("r3", "Edited payee")));
  }
  const drawnRows = document.querySelectorAll("tbody tr").length;
  await unmount();
  return { mountMs, tickMs, untickMs, commitMs, drawnRows };
}

declare global {
  interface Window {
    gridBench: { runOnce: typeof runOnce };
  }
}

window.gridBench = { runOnce };
document.documentElement.dataset.ready = "true";
