// Runs in the page (served by Vite from source): one hostile cheque field drawn the way the fill
// screen draws a cheque (the render hook, then the preview), timing the page's longest task.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { ChequePreview } from "@/app/cheque";
import { emptyChequeValues, type ChequeSnapshot, type ChequeValues } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import type { Field } from "@/app/model/template";
import { loadPrintFonts, useChequeRender } from "@/app/render";

export interface HostileTaskFigures {
  name: string;
  textLength: number;
  /** The longest task the page ran from setting the text to the preview painted (ms). */
  longestTaskMs: number;
  /** The same for an ordinary memo in the same field. */
  ordinaryMs: number;
  overflow: boolean;
}

function memoField(): Field {
  return newField("text", {
    id: "memo",
    lang: "en",
    zones: [{ x: 30, y: 20, w: 105, h: 7 }],
    patch: { fit: { minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones: true, stack: false } },
  });
}

function Cheque({ snapshot, values, onRender }: { snapshot: ChequeSnapshot; values: ChequeValues; onRender: (overflow: boolean) => void }) {
  const render = useChequeRender(snapshot, values);
  if (!render) return null;
  onRender(render.fields.some((field) => field.overflow));
  return <ChequePreview render={render} />;
}

const nextPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/**
 * The longest task: the one that renders and commits the cheque, timed around it, or any longer one
 * Chromium's long-task timing reports (tasks of 50 ms and more: layout and paint among them).
 */
async function longestTask(text: string): Promise<{ ms: number; overflow: boolean }> {
  const snapshot: ChequeSnapshot = { templateId: "hostile", name: "Hostile", widthMm: 175, heightMm: 80, fields: [memoField()], schemaVersion: 6 };
  const values: ChequeValues = { ...emptyChequeValues(), fields: { memo: text } };
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
  });
  observer.observe({ type: "longtask" });
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  let overflow = false;
  await nextPaint();
  await new Promise<void>((resolve) =>
    setTimeout(() => {
      const started = performance.now();
      // Rendered and committed in this task, as a keystroke's update is; layout and paint follow.
      flushSync(() => root.render(<Cheque snapshot={snapshot} values={values} onRender={(over) => (overflow = over)} />));
      longest = Math.max(longest, performance.now() - started);
      resolve();
    }, 0),
  );
  // Drawn, painted, and the observer told.
  for (let i = 0; i < 3; i += 1) await nextPaint();
  await new Promise((resolve) => setTimeout(resolve, 100));
  observer.takeRecords().forEach((entry) => (longest = Math.max(longest, entry.duration)));
  observer.disconnect();
  root.unmount();
  host.remove();
  return { ms: Math.round(longest), overflow };
}

export async function runHostileTaskBench(): Promise<HostileTaskFigures[]> {
  await loadPrintFonts();
  const cases: [string, string][] = [
    ["50,000 words", Array.from({ length: 50_000 }, (_, i) => ["pay", "مائة", "1250", "only", "جنيه"][i % 5]).join(" ")],
    ["60,000 mixed-script characters", "aب1".repeat(20_000)],
  ];
  const figures: HostileTaskFigures[] = [];
  // Warm: the page's first React mount and the fonts' first measurements are not the text's cost.
  await longestTask("Invoice 1001 / rent for month 6");
  for (const [name, text] of cases) {
    const ordinary = await longestTask("Invoice 1001 / rent for month 6");
    const hostile = await longestTask(text);
    figures.push({ name, textLength: text.length, longestTaskMs: hostile.ms, ordinaryMs: ordinary.ms, overflow: hostile.overflow });
  }
  return figures;
}
