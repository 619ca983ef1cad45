// Runs in the page (served by Vite from source): renders cheques with the real engine and the
// canvas measurer over the loaded print fonts, and answers the figures.
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot, type ChequeValues } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { budgetSpent, newFitBudget, type MeasureFont, type TextMeasurer } from "@/app/model/fit";
import { prepareFieldForRun } from "@/app/model/language";
import type { Field, Zone } from "@/app/model/template";
import { defaultWordsStyles } from "@/app/model/words";
import { loadPrintFonts } from "@/app/render/fonts";
import { createCanvasMeasurer, type MeasuringContext } from "@/app/render/measure";
import { renderCheque, renderCheques } from "@/app/render/renderCheque";
import type { ChequeRender, RenderContext } from "@/app/render/types";

const zone = (x: number, y: number, w: number, h: number): Zone => ({ x, y, w, h });

export function chequeTemplate(): ChequeSnapshot {
  const fields: Field[] = [
    newField("fixed_text", { id: "pay", zones: [zone(140, 20, 30, 6)], patch: { source: { kind: "fixed", value: "Pay", valueAr: "ادفعوا لأمر" } } }),
    newField("payee", { id: "payee", zones: [zone(30, 20, 105, 7)] }),
    newField("amount_words", { id: "words_ar", zones: [zone(30, 30, 125, 7), zone(10, 38, 145, 7)], patch: { fillChar: "*" } }),
    newField("amount_words", { id: "words_en", lang: "en", zones: [zone(10, 47, 145, 6), zone(10, 54, 100, 6)], patch: { fillChar: "=" } }),
    newField("amount_number", { id: "amount", zones: [zone(130, 62, 38, 7)], patch: { prefix: "# ", suffix: " #" } }),
    newField("date", { id: "date_en", zones: [zone(130, 8, 38, 6)] }),
    newField("date", { id: "date_ar", lang: "ar", zones: [zone(70, 8, 50, 6)], patch: { date: { pattern: "D MMMM YYYY" }, dir: "rtl" } }),
    newField("date_boxes", { id: "boxes", zones: [zone(10, 8, 47, 6)] }),
    newField("text", { id: "memo", lang: "en", zones: [zone(10, 62, 100, 6)] }),
    newField("crossing", { id: "crossing", patch: { crossing: { thickness: 0.4, text: "A/C Payee Only" } } }),
    newField("line", { id: "line", zones: [zone(110, 74, 55, 1)] }),
    newField("image", {
      id: "signature",
      zones: [zone(115, 60, 50, 14)],
      patch: { image: { assetId: "signature", opacity: 1, tint: null, sourceAssetId: null, crop: null, cropShape: null } },
    }),
  ];
  return {
    templateId: "bench",
    name: "Bench",
    widthMm: 175,
    heightMm: 80,
    fields: fields.map((field) => prepareFieldForRun(field, "arabic")),
    schemaVersion: 6,
  };
}

/** Mulberry32: the same cheques on every run. */
function generator(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const arabicNames = ["محمد عبد الرحمن السيد", "شركة النيل للتجارة والتوزيع", "فاطمة الزهراء أحمد", "مؤسسة الأمل للمقاولات العامة"];
const englishNames = ["Ahmed Hassan", "Nile Trading and Distribution Co.", "Sara El-Masry", "Cairo Office Supplies LLC"];

export function chequeValues(count: number): ChequeValues[] {
  const next = generator(4110);
  return Array.from({ length: count }, (_, i) => {
    const names = i % 2 === 0 ? arabicNames : englishNames;
    const pounds = Math.floor(next() ** 3 * 10_000_000);
    const piastres = Math.floor(next() * 100);
    const month = 1 + Math.floor(next() * 12);
    const day = 1 + Math.floor(next() * 28);
    return {
      ...emptyChequeValues(),
      payee: names[i % names.length] as string,
      amount: `${pounds}.${String(piastres).padStart(2, "0")}`,
      date: `2026-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`,
      fields: { memo: `Invoice ${1000 + i} / rent for month ${month}` },
    };
  });
}

interface Counting {
  measure: TextMeasurer;
  /** Calls of the measurer by the fitting, and canvas measurements behind its cache. */
  calls: number;
  canvas: number;
}

function countingMeasurer(): Counting {
  const context = document.createElement("canvas").getContext("2d") as CanvasRenderingContext2D;
  const counting: Counting = { calls: 0, canvas: 0, measure: () => 0 };
  const measuring: MeasuringContext = {
    get font() {
      return context.font;
    },
    set font(value: string) {
      context.font = value;
    },
    measureText(text: string) {
      counting.canvas += 1;
      return context.measureText(text);
    },
  };
  const canvas = createCanvasMeasurer(measuring);
  counting.measure = (text: string, font: MeasureFont) => {
    counting.calls += 1;
    return canvas(text, font);
  };
  return counting;
}

const settings = {
  defaultCurrency: "EGP" as const,
  wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
};

const round = (value: number, digits = 1) => Math.round(value * 10 ** digits) / 10 ** digits;

function overflowing(renders: readonly ChequeRender[]): number {
  return renders.filter((render) => render.fields.some((field) => field.overflow)).length;
}

export interface BatchFigures {
  cheques: number;
  fields: number;
  ms: number;
  chequesPerSecond: number;
  measurerCallsPerCheque: number;
  canvasMeasurementsPerCheque: number;
  overflowing: number;
}

function timeBatch(jobs: ChequeJob[], counting: Counting): BatchFigures {
  const calls = counting.calls;
  const canvas = counting.canvas;
  const context: RenderContext = { ...settings, measure: counting.measure };
  const started = performance.now();
  const renders = renderCheques(jobs, context);
  const ms = performance.now() - started;
  return {
    cheques: jobs.length,
    fields: jobs[0]?.snapshot.fields.length ?? 0,
    ms: round(ms),
    chequesPerSecond: Math.round((jobs.length / ms) * 1000),
    measurerCallsPerCheque: round((counting.calls - calls) / jobs.length),
    canvasMeasurementsPerCheque: round((counting.canvas - canvas) / jobs.length),
    overflowing: overflowing(renders),
  };
}

export interface BudgetFigures {
  workMean: number;
  workMax: number;
  inkMean: number;
  inkMax: number;
}

function budgetUnits(jobs: ChequeJob[], measure: TextMeasurer): BudgetFigures {
  const work: number[] = [];
  const ink: number[] = [];
  for (const job of jobs) {
    const budget = newFitBudget();
    renderCheque(job.snapshot, job.values, { ...settings, measure }, budget);
    work.push(2_000_000 - budget.work);
    ink.push(250_000 - budget.ink);
  }
  const mean = (list: number[]) => Math.round(list.reduce((a, b) => a + b, 0) / list.length);
  return { workMean: mean(work), workMax: Math.max(...work), inkMean: mean(ink), inkMax: Math.max(...ink) };
}

export interface HostileFigures {
  name: string;
  textLength: number;
  ms: number;
  measurerCalls: number;
  canvasMeasurements: number;
  work: number;
  ink: number;
  spent: boolean;
  overflow: boolean;
}

function hostile(name: string, field: Field, text: string): HostileFigures {
  const counting = countingMeasurer();
  const snapshot: ChequeSnapshot = { templateId: "hostile", name, widthMm: 175, heightMm: 80, fields: [field], schemaVersion: 6 };
  const values: ChequeValues = { ...emptyChequeValues(), fields: { [field.id]: text } };
  const budget = newFitBudget();
  const started = performance.now();
  const render = renderCheque(snapshot, values, { ...settings, measure: counting.measure }, budget);
  const ms = performance.now() - started;
  return {
    name,
    textLength: text.length,
    ms: round(ms),
    measurerCalls: counting.calls,
    canvasMeasurements: counting.canvas,
    work: 2_000_000 - budget.work,
    ink: 250_000 - budget.ink,
    spent: budgetSpent(budget),
    overflow: render.fields[0]?.overflow ?? false,
  };
}

function hostileCases(): HostileFigures[] {
  const words = Array.from({ length: 50_000 }, (_, i) => ["pay", "مائة", "1250", "only", "جنيه"][i % 5]).join(" ");
  const memo = (zones: Zone[], patch: Partial<Field> = {}) =>
    newField("text", { id: "memo", lang: "en", zones, patch: { fit: { minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones: true, stack: false }, ...patch } });
  const twenty = Array.from({ length: 20 }, (_, i) => zone(5, 2 + i * 3.9, 165, 3.8));
  return [
    hostile("50,000 words, one zone", memo([zone(30, 20, 105, 7)]), words),
    hostile("50,000 words, two zones", memo([zone(30, 20, 105, 7), zone(10, 28, 145, 7)]), words),
    hostile("unbroken run of 200,000 Latin letters", memo([zone(30, 20, 105, 7), zone(10, 28, 145, 7)]), "x".repeat(200_000)),
    hostile("unbroken run of 60,000 mixed-script characters", memo([zone(30, 20, 105, 7)]), "aب1".repeat(20_000)),
    hostile("fill character over 20 zones", memo(twenty, { fillChar: "*" }), "short"),
    hostile("fill character over 20 stacked zones", memo(twenty.map((z) => ({ ...z, h: 40 })), { fillChar: ".", fit: { minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones: true, stack: true } }), "short"),
  ];
}

export interface Figures {
  batchCold: BatchFigures;
  batchWarm: BatchFigures;
  budget: BudgetFigures;
  hostile: HostileFigures[];
  hostileBatch: BatchFigures;
}

export async function runRenderBench(): Promise<Figures> {
  await loadPrintFonts();
  const snapshot = chequeTemplate();
  const jobs: ChequeJob[] = chequeValues(500).map((values) => ({ snapshot, values }));
  const counting = countingMeasurer();
  const batchCold = timeBatch(jobs, counting);
  const batchWarm = timeBatch(jobs, counting);
  const budget = budgetUnits(jobs, counting.measure);
  const hostileCheques = hostileCases();
  // A batch whose every row is hostile: after two exhausted cheques the rest are not fitted.
  const memo = newField("text", { id: "memo", lang: "en", zones: [zone(30, 20, 105, 7), zone(10, 28, 145, 7)] });
  const hostileSnapshot: ChequeSnapshot = { ...snapshot, fields: [...snapshot.fields.filter((f) => f.id !== "memo"), memo] };
  const words = Array.from({ length: 50_000 }, (_, i) => `w${i}`).join(" ");
  const hostileJobs = chequeValues(500).map((values) => ({ snapshot: hostileSnapshot, values: { ...values, fields: { memo: words } } }));
  const hostileBatch = timeBatch(hostileJobs, countingMeasurer());
  return { batchCold, batchWarm, budget, hostile: hostileCheques, hostileBatch };
}
