// Mounts one fixture named in the address, after the program's own styles, preferences and
// translations are in place, and marks the document when it is ready (or why it is not).
import "@/styles.css";
import { initI18n } from "@/app/i18n";
import { applyUiPrefs } from "@/app/prefs/applyUiPrefs";
import { uiSettingsStore } from "@/app/prefs/store";
import { defaultUiSettings, type UiSettings } from "@/app/prefs/uiSettings";

export interface FixtureModule {
  mount(root: HTMLElement, params: unknown): void | Promise<void>;
}

const fixtures = import.meta.glob<FixtureModule>("./fixtures/*.tsx");

async function start(): Promise<void> {
  const query = new URLSearchParams(location.search);
  const name = query.get("fixture") ?? "";
  const language: UiSettings["language"] = query.get("lang") === "ar" ? "ar" : "en";
  const params: unknown = JSON.parse(query.get("params") ?? "null");
  const load = fixtures[`./fixtures/${name}.tsx`];
  if (!load) throw new Error(`no fixture named "${name}"`);
  const reduceMotion = query.get("motion") === "reduce";
  // The store is hydrated as the start-up would, so ReducedMotionProvider and friends see the same.
  uiSettingsStore.getState().hydrate({ ...defaultUiSettings, language, reduceMotion });
  applyUiPrefs({ ...defaultUiSettings, reduceMotion });
  await initI18n(language);
  const root = document.getElementById("root");
  if (!root) throw new Error("the harness page has no root");
  const fixture = await load();
  await fixture.mount(root, params);
  document.documentElement.dataset.harness = "mounted";
}

start().catch((error: unknown) => {
  document.documentElement.dataset.harnessError = error instanceof Error ? error.message : String(error);
  document.documentElement.dataset.harness = "failed";
});
