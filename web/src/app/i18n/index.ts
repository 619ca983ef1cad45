export { initI18n, setUpI18n } from "./initI18n";
export { applyDocumentLanguage, effectiveLanguage, supportedLanguages, textDirection, type Language } from "./languages";
export { buildI18nResources, COMMON_NAMESPACE, i18nResources, type I18nResources, type TranslationTable } from "./resources";
export { chequeSizeText } from "./chequeSize";
export { leftToRightDates } from "./numericDates";
