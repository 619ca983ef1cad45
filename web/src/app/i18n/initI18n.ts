import i18next, { type i18n } from "i18next";
import { initReactI18next } from "react-i18next";
import { APP_NAME } from "../start/constants";
import { applyDocumentLanguage, DEFAULT_LANGUAGE } from "./languages";
import type { I18nResources } from "./resources";

// The tables are a chunk of their own, loaded from the moment the page's script runs, alongside
// what start-up does before it sets them up.
let tables: Promise<typeof import("./resources")> | null = null;
const loadTables = () => (tables ??= import("./resources"));
void loadTables().catch(() => undefined);

/**
 * Sets up `instance` with every table: English is the fallback, `common` the default namespace,
 * `{{appName}}` always filled in, values inserted as they are (the page renders texts as text, never
 * as markup). The document's `lang` and `dir` follow every language change from here on.
 */
export async function setUpI18n(instance: i18n, language: string, given?: I18nResources): Promise<i18n> {
  const { COMMON_NAMESPACE, i18nResources } = await loadTables();
  const resources = given ?? i18nResources;
  instance.on("languageChanged", (next: string) => applyDocumentLanguage(next));
  await instance.use(initReactI18next).init({
    resources,
    lng: language,
    fallbackLng: DEFAULT_LANGUAGE,
    defaultNS: COMMON_NAMESPACE,
    ns: Object.keys(resources.en),
    interpolation: { escapeValue: false, defaultVariables: { appName: APP_NAME } },
    returnNull: false,
    // The page's console is the program's log; the library's own advertisement has no place there.
    showSupportNotice: false,
  });
  // The first change event may fire before the listener takes effect.
  applyDocumentLanguage(language);
  return instance;
}

/** The page's one translation instance, set up once at start-up before anything is rendered. */
export function initI18n(language: string): Promise<i18n> {
  return setUpI18n(i18next, language);
}
