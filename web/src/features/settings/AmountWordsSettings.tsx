import { useEffect, useId } from "react";
import { useTranslation } from "react-i18next";
import { currencyCodes, type CurrencyCode } from "../../app/model/template";
import type { FractionStyle, WordsLanguage, WordsStyle } from "../../app/model/words";
import { runText } from "../../app/cheque";
import { uiSettingsStore } from "../../app/prefs";
import { cssFontFamily, defaultFonts, loadPrintFonts } from "../../app/render";
import { useWindowWidthClass } from "../../app/shell";
import { Checkbox, Disclosure, FormField, SectionCard, Select, Switch } from "../../app/ui";
import { SettingsRow } from "./SettingsRow";
import { PREVIEW_AMOUNT_SHOWN, previewWords } from "./wordsPreview";

const styleKeys = { en: "wordsStyleEn", ar: "wordsStyleAr" } as const;

function setStyle(lang: WordsLanguage, changes: Partial<WordsStyle>) {
  const state = uiSettingsStore.getState();
  const key = styleKeys[lang];
  state.update({ [key]: { ...state[key], ...changes } });
}

const fractionLabels: Readonly<Record<FractionStyle, string>> = {
  digits: "words.fractionDigits",
  words: "words.fractionWords",
  numeric: "words.fractionNumeric",
};

function WordsStyleEditor({ lang }: { lang: WordsLanguage }) {
  const { t } = useTranslation("settings");
  const style = uiSettingsStore((state) => state[styleKeys[lang]]);
  const fractionId = useId();
  return (
    <fieldset className="m-0 flex min-w-0 flex-col gap-2 rounded-md border border-border p-3" data-words-style={lang}>
      <legend className="px-1 text-xs font-semibold text-fg-muted">{t(lang === "en" ? "words.styleEn" : "words.styleAr")}</legend>
      {lang === "en" && (
        <>
          <Checkbox checked={style.useAnd} onChange={(useAnd) => setStyle(lang, { useAnd })} label={t("words.useAnd")} />
          <Checkbox checked={style.titleCase} onChange={(titleCase) => setStyle(lang, { titleCase })} label={t("words.titleCase")} />
        </>
      )}
      <Checkbox checked={style.qualifier} onChange={(qualifier) => setStyle(lang, { qualifier })} label={t("words.qualifier")} />
      <FormField label={t("words.fraction")} htmlFor={fractionId}>
        <Select
          id={fractionId}
          value={style.fraction}
          onChange={(fraction) => setStyle(lang, { fraction: fraction as FractionStyle })}
          options={(Object.keys(fractionLabels) as FractionStyle[]).map((value) => ({ value, label: t(fractionLabels[value]) }))}
        />
      </FormField>
    </fieldset>
  );
}

/** The defaults of amounts written in words, and how the preview amount comes out with them. */
export function AmountWordsSettings() {
  const { t } = useTranslation("settings");
  const currency = uiSettingsStore((state) => state.defaultCurrency);
  const styleEn = uiSettingsStore((state) => state.wordsStyleEn);
  const styleAr = uiSettingsStore((state) => state.wordsStyleAr);
  const wide = useWindowWidthClass() !== "compact";
  const currencyId = useId();

  useEffect(() => {
    loadPrintFonts().catch((error: unknown) => console.warn("settings: the print fonts could not be loaded", error));
  }, []);

  const update = uiSettingsStore.getState().update;
  return (
    <div className="flex flex-col gap-4">
      <SectionCard title={t("sections.words")}>
        <SettingsRow label={t("words.currency")} caption={t("words.currencyCaption")} htmlFor={currencyId}>
          <Select
            id={currencyId}
            className="w-56"
            value={currency}
            onChange={(next) => update({ defaultCurrency: next as CurrencyCode })}
            options={currencyCodes.map((code) => ({ value: code, label: t(`common:currencies.${code}`) }))}
          />
        </SettingsRow>
        <SettingsRow label={t("words.onlyEn")} caption={t("words.onlyEnCaption")}>
          <Switch ariaLabel={t("words.onlyEn")} checked={styleEn.only} onChange={(only) => setStyle("en", { only })} />
        </SettingsRow>
        <SettingsRow label={t("words.onlyAr")} caption={t("words.onlyArCaption")}>
          <Switch ariaLabel={t("words.onlyAr")} checked={styleAr.only} onChange={(only) => setStyle("ar", { only })} />
        </SettingsRow>
        <div className="pt-3">
          <Disclosure title={t("words.more")} defaultOpen={false}>
            <div className={wide ? "grid grid-cols-2 gap-3" : "flex flex-col gap-3"}>
              <WordsStyleEditor lang="en" />
              <WordsStyleEditor lang="ar" />
            </div>
          </Disclosure>
        </div>
      </SectionCard>
      <SectionCard title={t("words.preview")}>
        <div className="flex flex-col gap-2" data-words-preview="">
          <p className="m-0 text-xs text-fg-subtle">{t("words.previewCaption")}</p>
          <p className="m-0 font-mono text-sm text-fg" dir="ltr">
            {PREVIEW_AMOUNT_SHOWN}
          </p>
          <p className="m-0 text-base text-fg" dir="rtl" lang="ar" style={{ fontFamily: cssFontFamily(defaultFonts.ar) }} data-preview-words="ar">
            {runText(previewWords("ar", currency, styleAr), defaultFonts.ar, 400, "rtl").text}
          </p>
          <p className="m-0 text-base text-fg" dir="ltr" lang="en" style={{ fontFamily: cssFontFamily(defaultFonts.en) }} data-preview-words="en">
            {previewWords("en", currency, styleEn)}
          </p>
        </div>
      </SectionCard>
    </div>
  );
}
