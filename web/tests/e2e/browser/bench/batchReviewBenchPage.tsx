// Runs in a production build of the page: the batch review over the page's own database holding
// 10,000 printed cheques, timed from showing the review to the painted table, to every row's
// warnings, and from an edit to its paint; against the same rows in a bare React table and the
// same cheques rendered and checked with nothing drawn.
import "@/styles.css";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { getServices, initServices } from "@/app/data/services";
import { initI18n } from "@/app/i18n";
import { snapshotOf } from "@/app/model/cheque";
import { keepClearOverlaps } from "@/app/model/geometry";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { uiSettingsStore } from "@/app/prefs/store";
import { defaultUiSettings } from "@/app/prefs/uiSettings";
import { getTextMeasurer } from "@/app/render";
import { printFontsSettled } from "@/app/render/fonts";
import { renderCheques } from "@/app/render/renderCheque";
import { ToastProvider } from "@/app/ui";
import { BatchReviewStep } from "@/features/batch/BatchReviewStep";
import { toBatchValues, type BatchRow } from "@/features/batch/batchRows";
import { batchStore, defaultBatchData } from "@/features/batch/batchStore";
import { duplicateOf, hasPayeeField, loadPrintedKeys, reviewWarnings } from "@/features/batch/review";
import { createReviewer } from "@/features/batch/reviewCache";
import { createRowSnapshots } from "@/features/batch/rowRun";
import { runOnce as runGridOnce } from "./gridBenchPage";

const ROWS = 5000;
const PRINTED = 10_000;
/** Every tenth row was printed before; every hundredth (offset 55) has a payee too long to fit. */
const isDuplicate = (i: number) => i % 10 === 0;
const isTooLong = (i: number) => i % 100 === 55;
const EXPECTED_ATTENTION = ROWS / 10 + ROWS / 100;

const template = withTemplateLanguage(
  sampleTemplate({
    id: "tpl-bench",
    name: "Bench account",
    fields: [...sampleTemplate().fields, newField("amount_words", { id: "words", lang: "en", zones: [{ x: 20, y: 34, w: 140, h: 7 }] })],
  }),
  "en",
);

const dayOf = (i: number) => {
  const day = new Date(Date.UTC(2099, 0, 1) + (i % 3000) * 86_400_000);
  return day.toISOString().slice(0, 10);
};
const payeeOf = (i: number) => (isTooLong(i) ? `Payee ${i} ` + "Very Long Trading Company Name ".repeat(8) : `Payee ${i}`);
const amountOf = (i: number) => `${1000 + (i % 997)}.${String(i % 100).padStart(2, "0")}`;

function batchRows(): BatchRow[] {
  return Array.from({ length: ROWS }, (_, i) => ({
    id: `b${i}`,
    origin: `o${i}`,
    sourceRow: i + 2,
    series: null,
    payee: payeeOf(i),
    amount: amountOf(i),
    date: dayOf(i),
    language: null,
    fields: {},
    instalment: null,
    importIssues: [],
    edited: [],
    status: "pending",
    chequeId: null,
  }));
}

/** 10,000 printed cheques: copies of one made by the repository, a tenth of them like batch rows. */
async function seedPrinted(): Promise<void> {
  const { db, repos } = getServices();
  await repos.templates.save(template);
  const first = await repos.cheques.create({
    templateId: template.id,
    snapshot: snapshotOf(template),
    values: { payee: "Seed", amount: "1", date: "2099-01-01", fields: {}, overrides: {}, instalment: null },
    status: "draft",
  });
  await repos.cheques.setStatus(first.id, "printed", { printedAt: "2026-01-05T10:00:00.000Z", printerName: "Office" });
  const [model] = await db.select<Record<string, unknown>>("SELECT * FROM cheques WHERE id = ?", [first.id]);
  // Generated columns (the amount's search text) come back from SELECT * but take no value of their own.
  const generated = new Set(
    (await db.select<{ name: string }>("SELECT name FROM pragma_table_xinfo('cheques') WHERE hidden IN (2, 3)")).map((column) => column.name),
  );
  const columns = Object.keys(model!).filter((column) => !generated.has(column));
  const rowOf = (n: number) => {
    const batchIndex = n <= ROWS / 10 ? (n - 1) * 10 : -1;
    const payee = batchIndex >= 0 ? payeeOf(batchIndex) : `Old payee ${n}`;
    const amount = batchIndex >= 0 ? amountOf(batchIndex) : "250.00";
    const date = batchIndex >= 0 ? dayOf(batchIndex) : "2025-06-01";
    const values = { ...JSON.parse(String(model!.values_json)), payee, amount, date };
    const changed: Record<string, unknown> = { id: `seed-${n}`, values_json: JSON.stringify(values), payee, amount: Number(amount), cheque_date: date };
    return columns.map((column) => (column in changed ? changed[column] : model![column])) as (string | number | null)[];
  };
  const CHUNK = 200;
  for (let start = 1; start < PRINTED; start += CHUNK) {
    const count = Math.min(CHUNK, PRINTED - start);
    const placeholders = Array.from({ length: count }, () => `(${columns.map(() => "?").join(", ")})`).join(", ");
    const params = Array.from({ length: count }, (_, k) => rowOf(start + k)).flat();
    await db.execute(`INSERT INTO cheques (${columns.join(", ")}) VALUES ${placeholders}`, params);
  }
  const [{ n } = { n: 0 }] = await db.select<{ n: number }>("SELECT count(*) AS n FROM cheques WHERE status = 'printed'");
  if (n !== PRINTED) throw new Error(`seeded ${n} printed cheques`);
}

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

/** The first painted frame after which `done` holds. */
async function paintWhen(done: () => boolean, limitMs = 120_000): Promise<number> {
  const deadline = performance.now() + limitMs;
  for (;;) {
    const at = await nextPaint();
    if (done()) return at;
    if (at > deadline) throw new Error("the page never showed it");
  }
}

function setInputValue(input: HTMLInputElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

const footer = () => document.querySelector("[data-testid=batch-footer]")?.textContent ?? "";

export interface ReviewFigures {
  firstPaintMs: number;
  warningsMs: number;
  editMs: number;
  drawnRows: number;
}

let root: Root | null = null;

/** One showing of the review: the rows set as the Review button leaves them, then timed paints. */
export async function runReview(): Promise<ReviewFigures> {
  batchStore.setState({ ...defaultBatchData(), templateId: template.id, sourceKind: "file", step: 2, rows: batchRows() });
  await nextPaint();
  // The batch screen's own frame: the table's scroller gets its height from it, as on screen.
  const router = createMemoryRouter([
    {
      path: "*",
      element: (
        <div className="flex h-full min-h-0 flex-col gap-4 p-4 lg:p-6">
          <div className="flex min-h-0 flex-1 flex-col">
            <BatchReviewStep template={template} />
          </div>
        </div>
      ),
    },
  ]);
  const start = performance.now();
  root = createRoot(document.getElementById("batch")!);
  flushSync(() =>
    root!.render(
      <ToastProvider closeLabel="Close">
        <RouterProvider router={router} />
      </ToastProvider>,
    ),
  );
  const painted = await paintWhen(() => document.querySelector("[data-testid=batch-review] tbody tr") !== null);
  const warned = await paintWhen(() => footer().includes(`${EXPECTED_ATTENTION} need attention`));

  const cell = () => document.querySelector<HTMLElement>('tr[data-row-id="b3"] td[data-col="payee"]')!;
  cell().dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
  await nextPaint();
  const editor = cell().querySelector("input")!;
  setInputValue(editor, "Edited payee");
  const editStart = performance.now();
  editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  const edited = await paintWhen(() => cell().textContent?.includes("Edited payee") ?? false);
  const drawnRows = document.querySelectorAll("[data-testid=batch-review] tbody tr").length;

  root.unmount();
  root = null;
  await nextPaint();
  return { firstPaintMs: painted - start, warningsMs: warned - start, editMs: edited - editStart, drawnRows };
}

/** The same rows rendered and checked as the review does, with nothing drawn: the engine's share. */
export async function runBareChecks(): Promise<number> {
  const rows = batchRows();
  const state = uiSettingsStore.getState();
  const words = { defaultCurrency: state.defaultCurrency, wordsStyle: { en: state.wordsStyleEn, ar: state.wordsStyleAr } };
  const printed = await loadPrintedKeys(getServices().repos.cheques);
  const start = performance.now();
  const snapshotOfRow = createRowSnapshots(template, "template", "en", words);
  const defaults = { payee: "", fields: {} };
  const values = rows.map((row) => toBatchValues(row, defaults));
  const renders = renderCheques(
    rows.map((row, i) => ({ snapshot: snapshotOfRow(row).snapshot, values: values[i]! })),
    { ...words, measure: getTextMeasurer() },
  );
  const payee = hasPayeeField(template);
  const keepClear = keepClearOverlaps(template).length > 0;
  let attention = 0;
  rows.forEach((row, i) => {
    const found = reviewWarnings(values[i]!, {
      hasPayeeField: payee,
      today: "2026-12-14",
      overflow: renders[i]!.fields.some((field) => field.overflow),
      keepClear,
      duplicate: duplicateOf(row, values[i]!, printed) !== null,
      importIssues: row.importIssues,
    });
    if (found.length > 0) attention += 1;
  });
  const ms = performance.now() - start;
  if (attention !== EXPECTED_ATTENTION) throw new Error(`bare checks found ${attention} rows needing attention`);
  return ms;
}

/** The review's own per-row cache filled from empty, outside React. */
export async function runReviewer(): Promise<number> {
  const rows = batchRows();
  const state = uiSettingsStore.getState();
  const words = { defaultCurrency: state.defaultCurrency, wordsStyle: { en: state.wordsStyleEn, ar: state.wordsStyleAr } };
  const printed = await loadPrintedKeys(getServices().repos.cheques);
  const shared = { template, defaults: { payee: "", fields: {} }, run: "template" as const, interfaceLanguage: "en" as const, words, measure: getTextMeasurer(), today: "2026-12-14", printed };
  const start = performance.now();
  const entries = createReviewer()(rows, shared);
  const ms = performance.now() - start;
  const attention = entries.filter((entry) => entry.warnings.length > 0).length;
  if (attention !== EXPECTED_ATTENTION) throw new Error(`the reviewer found ${attention} rows needing attention`);
  return ms;
}

/** Reading the printed cheques' keys for "Already printed", as the review does on showing. */
export async function runPrintedKeys(): Promise<number> {
  const start = performance.now();
  const keys = await loadPrintedKeys(getServices().repos.cheques);
  const ms = performance.now() - start;
  if (keys.size !== PRINTED) throw new Error(`read ${keys.size} printed keys`);
  return ms;
}

/** The grid bench's bare React table of as many rows, mounted to its first paint. */
export async function runBareTable(): Promise<number> {
  return (await runGridOnce("bare", ROWS)).mountMs;
}

declare global {
  interface Window {
    batchReviewBench: { runReview: typeof runReview; runBareChecks: typeof runBareChecks; runBareTable: typeof runBareTable; runReviewer: typeof runReviewer; runPrintedKeys: typeof runPrintedKeys };
  }
}

async function start(): Promise<void> {
  uiSettingsStore.getState().hydrate({ ...defaultUiSettings, reduceMotion: true });
  await initI18n("en");
  await initServices();
  await seedPrinted();
  // A review opens long after start-up: the print fonts are in by then.
  await printFontsSettled();
  window.batchReviewBench = { runReview, runBareChecks, runBareTable, runReviewer, runPrintedKeys };
  document.documentElement.dataset.benchReady = "true";
}

start().catch((error: unknown) => {
  document.documentElement.dataset.benchError = error instanceof Error ? error.stack ?? error.message : String(error);
});
