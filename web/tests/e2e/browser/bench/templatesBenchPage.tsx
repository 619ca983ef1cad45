// Runs in a production build of the page: the templates list over 500 templates stored in sql.js,
// against a bare React list of the same rows (name, bank, size as text) with the same filter, timed
// from the mount to the first painted frame showing cards and to the one with every card, and from
// a keystroke in the search to the next painted frame showing the result.
import "@/styles.css";
import { useEffect, useMemo, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { banks } from "@/app/banks";
import { addAsset } from "@/app/data/assetStore";
import { getServices, initServices } from "@/app/data/services";
import { initI18n } from "@/app/i18n";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { applyUiPrefs } from "@/app/prefs/applyUiPrefs";
import { uiSettingsStore } from "@/app/prefs/store";
import { defaultUiSettings } from "@/app/prefs/uiSettings";
import { ToastProvider } from "@/app/ui";
import { filterTemplates } from "@/features/templates/templatesModel";
import { TemplatesScreen } from "@/features/templates/TemplatesScreen";
import { chequeTemplate } from "./renderPage";

export const TEMPLATES = 500;
/** Three templates hold this word: the keystroke narrows 500 cards to them. */
export const NARROWING_QUERY = "zephyr";

const PURPOSES = ["Payroll", "Rent", "Suppliers", "Petty cash", "Tax", "Utilities", "رواتب", "إيجار"];
// A 1 x 1 PNG: what a scan costs here is its asset row and its URL, not its pixels.
const PNG = Uint8Array.from(atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="), (c) => c.charCodeAt(0));

async function seed(): Promise<void> {
  const { fields } = chequeTemplate();
  const repo = getServices().repos.templates;
  for (let i = 0; i < TEMPLATES; i += 1) {
    const bank = banks[i % banks.length]!;
    const scan = i % 5 === 0 ? (await addAsset({ kind: "cheque_scan", bytes: PNG, ext: "png", wPx: 1, hPx: 1 })).id : null;
    const name = i % 167 === 3 ? `Zephyr ${PURPOSES[i % PURPOSES.length]} ${i}` : `${PURPOSES[i % PURPOSES.length]} ${i}`;
    await repo.save(
      sampleTemplate({
        id: `bench-${i}`,
        name,
        bankName: i % 4 === 0 ? bank.nameAr : bank.nameEn,
        widthMm: 175 + (i % 3) * 5,
        fields,
        backgroundAssetId: scan,
        updatedAt: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      }),
    );
  }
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

/** Resolves once `done` holds after a change to the page (or at once when it holds already). */
function whenDom(done: () => boolean): Promise<void> {
  return new Promise((resolve) => {
    if (done()) return resolve();
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true });
  });
}

function Bare() {
  const [rows, setRows] = useState<Template[] | null>(null);
  const [query, setQuery] = useState("");
  useEffect(() => {
    void getServices().repos.templates.list().then(setRows);
  }, []);
  const shown = useMemo(() => filterTemplates(rows ?? [], query), [rows, query]);
  return (
    <div>
      <input type="search" value={query} onChange={(event) => setQuery(event.target.value)} />
      <ul>
        {shown.map((template) => (
          <li key={template.id} data-bare-row="">
            {template.name} · {template.bankName} · {template.widthMm} × {template.heightMm} mm
          </li>
        ))}
      </ul>
    </div>
  );
}

let root: Root | null = null;

function mountNow(kind: "screen" | "bare"): void {
  root = createRoot(document.getElementById("root")!);
  if (kind === "bare") {
    root.render(<Bare />);
    return;
  }
  const router = createMemoryRouter([{ path: "/", element: <TemplatesScreen /> }], { initialEntries: ["/"] });
  root.render(
    <ToastProvider closeLabel="Close">
      <RouterProvider router={router} />
    </ToastProvider>,
  );
}

function setInputValue(input: HTMLInputElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

export interface RunFigures {
  /** To the first painted frame showing cards (the first window's worth, before the rest are drawn). */
  firstMs: number;
  /** To the first painted frame with every card in the page. */
  mountMs: number;
  keyMs: number;
  shownAfterKey: number;
}

export async function runOnce(kind: "screen" | "bare"): Promise<RunFigures> {
  // Cards on their way out, and those the search hides (their place, or a whole run of them), are
  // not part of the result.
  const rows = kind === "screen" ? "[data-template-card]:not([hidden] *, [data-leaving] *)" : "[data-bare-row]";
  const count = () => document.querySelectorAll(rows).length;
  await nextPaint();
  const start = performance.now();
  // Marks and measures name the timed spans in a trace of the page (the performance panel).
  performance.mark(`${kind}:mount`);
  mountNow(kind);
  await whenDom(() => count() > 0);
  const firstMs = (await nextPaint()) - start;
  await whenDom(() => count() === TEMPLATES);
  const mountMs = (await nextPaint()) - start;
  performance.measure(`${kind}:mounted`, `${kind}:mount`);

  // The keystroke comes once the list has settled, as a user's does: while the cards' entrance runs,
  // the page paints on every frame and the keystroke's paint waits for the next, which the bare
  // list, painted once and idle, never does; that wait, not the search, made half its figure.
  const ending = document.getAnimations().filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity);
  await Promise.all(ending.map((animation) => animation.finished));
  await nextPaint();
  const input = document.querySelector<HTMLInputElement>("input[type=search]")!;
  const keyStart = performance.now();
  performance.mark(`${kind}:key`);
  setInputValue(input, NARROWING_QUERY);
  performance.measure(`${kind}:key handled`, `${kind}:key`);
  await whenDom(() => count() === 3);
  const keyMs = (await nextPaint()) - keyStart;
  performance.measure(`${kind}:key painted`, `${kind}:key`);
  const shownAfterKey = count();

  root?.unmount();
  root = null;
  await nextPaint();
  return { firstMs, mountMs, keyMs, shownAfterKey };
}

async function start(): Promise<void> {
  uiSettingsStore.getState().hydrate({ ...defaultUiSettings, language: "en" });
  applyUiPrefs(defaultUiSettings);
  await initI18n("en");
  await initServices();
  await seed();
}

declare global {
  interface Window {
    templatesBench: { runOnce: typeof runOnce };
  }
}

window.templatesBench = { runOnce };
void start().then(() => {
  document.documentElement.dataset.ready = "true";
});
