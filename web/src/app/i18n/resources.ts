import { supportedLanguages, type Language } from "./languages";

/** One table: nested keys whose leaves are texts. */
export interface TranslationTable {
  [key: string]: string | TranslationTable;
}
export type I18nResources = Record<Language, Record<string, TranslationTable>>;

/** The application's own folder holds the shared texts. */
const APP_FOLDER = "app";
export const COMMON_NAMESPACE = "common";

const TABLE_PATH = /(?:^|\/)([^/]+)\/i18n\/(en|ar)\.json$/;

/**
 * Files each table under its language and namespace. The namespace is the folder that holds the
 * `i18n` folder ("app" gives "common"); a path of any other shape is skipped.
 */
export function buildI18nResources(files: Readonly<Record<string, unknown>>): I18nResources {
  const resources = Object.fromEntries(supportedLanguages.map((language) => [language, {}])) as I18nResources;
  for (const [path, table] of Object.entries(files)) {
    const match = TABLE_PATH.exec(path);
    if (!match) continue;
    const [, folder, language] = match as unknown as [string, string, Language];
    const namespace = folder === APP_FOLDER ? COMMON_NAMESPACE : folder;
    resources[language][namespace] = table as TranslationTable;
  }
  return resources;
}

// Every feature folder's tables are part of the page: a new feature is picked up by its folder.
const tableFiles = import.meta.glob<TranslationTable>(["/src/app/i18n/*.json", "/src/features/*/i18n/*.json"], {
  eager: true,
  import: "default",
});

export const i18nResources: I18nResources = buildI18nResources(tableFiles);
