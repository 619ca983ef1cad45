/** The field panel's "What prints": where the value comes from and how it is worded, per type. */
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { ArabicDigitStyle, CurrencyCode, DigitStyle, Field, FieldLanguage } from "@/app/model/template";
import { currencyCodes } from "@/app/model/template";
import type { FractionStyle } from "@/app/model/words/style";
import { uiSettingsStore } from "@/app/prefs";
import { FormField, SegmentedControl, Select, Switch, TextArea, TextInput } from "@/app/ui";
import {
  columnSource,
  fixedTextSource,
  freshSource,
  isolated,
  languagePatch,
  languageView,
  separatorChoices,
  separatorSample,
  separatorsPatch,
  shownDigits,
  shownSeparators,
  shownWordsStyle,
  shownWrap,
  useDefaultStylePatch,
  wordsStylePatch,
  wrapPatch,
  type LanguageChoice,
  type SeparatorChoice,
  type SourceKind,
  type WordsDefaults,
  type WrapChoice,
} from "./fieldPanelModel";
import { GroupLabel, Hint, type FieldWriter } from "./panelControls";
import { RangedNumberField } from "./RangedNumberField";

export interface WhatPrintsProps {
  field: Field;
  templateFields: readonly Field[];
  arabicDigits: ArabicDigitStyle;
  writer: FieldWriter;
  /** The date format control of date and date-boxes fields. */
  dateFormat: ReactNode;
  /** The picture controls of an image field. */
  imageEditor: ReactNode;
}

const TYPED_SOURCE_KINDS: Partial<Record<Field["type"], readonly SourceKind[]>> = {
  text: ["input", "column", "fixed", "formula"],
  payee: ["input", "column", "fixed"],
};

export function WhatPrintsSection({ field, templateFields, arabicDigits, writer, dateFormat, imageEditor }: WhatPrintsProps) {
  const { t } = useTranslation("editor");
  const common = { field, writer };
  switch (field.type) {
    case "text":
    case "payee":
      return (
        <Stack>
          <SourceControl {...common} kinds={TYPED_SOURCE_KINDS[field.type]!} />
          <LanguageControl {...common} templateFields={templateFields} />
          <DigitsControl {...common} allowTyped />
          <AffixControls {...common} />
          <FillControl {...common} />
        </Stack>
      );
    case "fixed_text":
      return (
        <Stack>
          <FixedTextControl {...common} />
          <LanguageControl {...common} templateFields={templateFields} />
          <DigitsControl {...common} allowTyped />
          <AffixControls {...common} />
          <FillControl {...common} />
        </Stack>
      );
    case "amount_number":
      return (
        <Stack>
          <SourceAsTyped {...common} />
          <LanguageControl {...common} templateFields={templateFields} />
          <DigitsControl {...common} />
          <NumberFormatControls {...common} arabicDigits={arabicDigits} />
          <AffixControls {...common} />
        </Stack>
      );
    case "amount_words":
      return (
        <Stack>
          <SourceAsTyped {...common} />
          <LanguageControl {...common} templateFields={templateFields} />
          <WordsOptions {...common} />
          <AffixControls {...common} />
          <FillControl {...common} />
        </Stack>
      );
    case "date":
      return (
        <Stack>
          <DateSourceControl {...common} />
          <LanguageControl {...common} templateFields={templateFields} />
          <DigitsControl {...common} />
          {dateFormat}
          <AffixControls {...common} />
          <FillControl {...common} />
        </Stack>
      );
    case "date_boxes":
      return (
        <Stack>
          <SourceAsTyped {...common} />
          <DigitsControl {...common} />
          {dateFormat}
        </Stack>
      );
    case "crossing":
      return (
        <Stack>
          <FormField label={t("props.crossingText")} htmlFor={writer.id("crossing-text")}>
            <TextInput
              id={writer.id("crossing-text")}
              value={field.crossing?.text ?? ""}
              maxLength={64}
              dir="auto"
              onChange={(text) => writer.patch({ crossing: { thickness: field.crossing?.thickness ?? 0.4, ...field.crossing, text } }, "crossing-text")}
            />
          </FormField>
          <LanguageControl {...common} templateFields={templateFields} />
          <DigitsControl {...common} />
          <ThicknessControl {...common} />
          <Hint>{t("props.crossingBoxHint")}</Hint>
        </Stack>
      );
    case "image":
      return <Stack>{imageEditor}</Stack>;
    case "line":
      return (
        <Stack>
          <Hint>{t("fieldPanel.noText")}</Hint>
          <ThicknessControl {...common} />
        </Stack>
      );
  }
}

function Stack({ children }: { children: ReactNode }) {
  return <div className="flex flex-col gap-3">{children}</div>;
}

interface ControlProps {
  field: Field;
  writer: FieldWriter;
}

function SourceAsTyped({ writer }: ControlProps) {
  const { t } = useTranslation("editor");
  return (
    <FormField label={t("fieldPanel.source")} htmlFor={writer.id("source")}>
      <Select id={writer.id("source")} disabled value="cheque" onChange={() => undefined} options={[{ value: "cheque", label: t("fieldPanel.sourceCheque") }]} />
    </FormField>
  );
}

function SourceControl({ field, writer, kinds }: ControlProps & { kinds: readonly SourceKind[] }) {
  const { t } = useTranslation("editor");
  const source = field.source;
  return (
    <>
      <FormField label={t("fieldPanel.source")} htmlFor={writer.id("source")}>
        <Select
          id={writer.id("source")}
          value={source.kind}
          options={kinds.map((kind) => ({ value: kind, label: t(`fieldPanel.sources.${kind}`) }))}
          onChange={(kind) => writer.patch({ source: freshSource(kind as SourceKind) })}
        />
      </FormField>
      {source.kind === "fixed" && (
        <FormField label={t("fieldPanel.value")} hint={t("props.fixedValueHint")} htmlFor={writer.id("fixed")}>
          <TextInput id={writer.id("fixed")} value={source.value} dir="auto" onChange={(value) => writer.patch({ source: { ...source, value } }, "fixed")} />
        </FormField>
      )}
      {source.kind === "formula" && (
        <FormField label={t("fieldPanel.value")} hint={t("fieldPanel.valueHint")} htmlFor={writer.id("expr")}>
          <TextInput id={writer.id("expr")} value={source.expr} dir="auto" onChange={(expr) => writer.patch({ source: { kind: "formula", expr } }, "expr")} />
        </FormField>
      )}
      {source.kind === "column" && (
        <FormField label={t("fieldPanel.columnName")} hint={t("props.columnHint")} htmlFor={writer.id("column")}>
          <TextInput id={writer.id("column")} value={source.column ?? ""} dir="auto" onChange={(column) => writer.patch({ source: columnSource(column) }, "column")} />
        </FormField>
      )}
    </>
  );
}

function DateSourceControl({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  const source = field.source;
  if (source.kind !== "formula") return <SourceAsTyped field={field} writer={writer} />;
  return (
    <>
      <FormField label={t("fieldPanel.source")} htmlFor={writer.id("source")}>
        <Select
          id={writer.id("source")}
          value="formula"
          options={[
            { value: "cheque", label: t("fieldPanel.sourceCheque") },
            { value: "formula", label: t("fieldPanel.sources.formula") },
          ]}
          onChange={(value) => {
            if (value === "cheque") writer.patch({ source: { kind: "input" } });
          }}
        />
      </FormField>
      <FormField label={t("fieldPanel.value")} hint={t("fieldPanel.valueHint")} htmlFor={writer.id("expr")}>
        <TextInput id={writer.id("expr")} value={source.expr} dir="auto" onChange={(expr) => writer.patch({ source: { kind: "formula", expr } }, "expr")} />
      </FormField>
    </>
  );
}

function FixedTextControl({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  const value = field.source.kind === "fixed" ? field.source.value : "";
  const valueAr = field.source.kind === "fixed" ? (field.source.valueAr ?? "") : "";
  return (
    <>
      <FormField label={t("fieldPanel.valueEn")} hint={t("props.fixedValueHint")} htmlFor={writer.id("fixed")}>
        <TextArea id={writer.id("fixed")} rows={2} value={value} dir="auto" onChange={(next) => writer.patch({ source: fixedTextSource(next, valueAr) }, "fixed")} />
      </FormField>
      <FormField label={t("fieldPanel.valueAr")} htmlFor={writer.id("fixed-ar")}>
        <TextInput id={writer.id("fixed-ar")} value={valueAr} dir="rtl" onChange={(next) => writer.patch({ source: fixedTextSource(value, next) }, "fixed-ar")} />
      </FormField>
    </>
  );
}

function LanguageControl({ field, writer, templateFields }: ControlProps & { templateFields: readonly Field[] }) {
  const { t } = useTranslation("editor");
  const view = languageView(field, templateFields);
  const labels: Record<LanguageChoice, string> = {
    template: t("fieldPanel.languageTemplate"),
    en: t("fieldPanel.languageEn"),
    ar: t("fieldPanel.languageAr"),
  };
  const choices: LanguageChoice[] = ["template", "en", "ar"];
  return (
    <div>
      <GroupLabel id={writer.id("lang-label")}>{t("fieldPanel.language")}</GroupLabel>
      <SegmentedControl<LanguageChoice>
        id={writer.id("lang")}
        ariaLabel={t("fieldPanel.language")}
        size="sm"
        value={view.shown}
        options={choices.map((choice) => ({
          value: choice,
          label: <span lang={choice === "template" ? undefined : choice}>{labels[choice]}</span>,
          title: labels[choice],
          disabled: view.disabled.includes(choice),
        }))}
        onChange={(choice) => {
          if (choice !== "template") writer.patch(languagePatch(field, choice as FieldLanguage));
        }}
      />
      <Hint>{t(`fieldPanel.languageHint.${view.hint}`)}</Hint>
    </div>
  );
}

function DigitsControl({ field, writer, allowTyped = false }: ControlProps & { allowTyped?: boolean }) {
  const { t } = useTranslation("editor");
  const options: { value: DigitStyle; label: string }[] = [
    { value: "auto", label: t("fieldPanel.digitsFollow") },
    { value: "latin", label: "0123" },
    { value: "arabic", label: "٠١٢٣" },
  ];
  if (allowTyped) options.push({ value: "typed", label: t("fieldPanel.digitsTyped") });
  return (
    <FormField label={t("fieldPanel.digits")} htmlFor={writer.id("digits")}>
      <Select id={writer.id("digits")} value={shownDigits(field.digits, allowTyped)} options={options} onChange={(digits) => writer.patch({ digits: digits as DigitStyle })} />
    </FormField>
  );
}

function NumberFormatControls({ field, writer, arabicDigits }: ControlProps & { arabicDigits: ArabicDigitStyle }) {
  const { t } = useTranslation("editor");
  const number = field.number;
  if (!number) return null;
  const labelOf = (choice: SeparatorChoice) => {
    const sample = isolated(separatorSample(field, choice, arabicDigits));
    return choice === "none" ? t("fieldPanel.separatorsNone", { sample }) : t(`props.separatorOptions.${choice}`, { sample });
  };
  return (
    <>
      <FormField label={t("props.separators")} htmlFor={writer.id("separators")}>
        <Select
          id={writer.id("separators")}
          value={shownSeparators(number)}
          options={separatorChoices.map((choice) => ({ value: choice, label: labelOf(choice) }))}
          onChange={(choice) => writer.patch(separatorsPatch(number, choice as SeparatorChoice))}
        />
      </FormField>
      <RangedNumberField
        id={writer.id("decimals")}
        label={t("fieldPanel.decimals")}
        value={number.decimals}
        min={0}
        max={3}
        step={1}
        precision={0}
        onChange={(decimals) => writer.patch({ number: { ...number, decimals } }, "decimals")}
      />
      <FillInput field={field} writer={writer} hint={undefined} />
    </>
  );
}

function WordsOptions({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const defaultCurrency = uiSettingsStore((state) => state.defaultCurrency);
  const wordsStyleEn = uiSettingsStore((state) => state.wordsStyleEn);
  const wordsStyleAr = uiSettingsStore((state) => state.wordsStyleAr);
  const defaults: WordsDefaults = { wordsStyleEn, wordsStyleAr };
  const words = field.words ?? { currency: null, style: null };
  const style = shownWordsStyle(field, defaults);
  const change = (changes: Parameters<typeof wordsStylePatch>[2]) => writer.patch(wordsStylePatch(field, defaults, changes));
  const fractions: { value: FractionStyle; label: string }[] = [
    { value: "words", label: t("fieldPanel.piastresWords") },
    { value: "digits", label: t("fieldPanel.piastresDigits") },
    { value: "numeric", label: "50/100" },
  ];
  const wraps: { value: WrapChoice; label: string }[] = [
    { value: "one", label: t("fieldPanel.wrapOne") },
    { value: "two", label: t("fieldPanel.wrapTwo") },
    { value: "next", label: t("fieldPanel.wrapNext") },
  ];
  return (
    <>
      <FormField label={t("props.currency")} htmlFor={writer.id("currency")}>
        <Select
          id={writer.id("currency")}
          value={words.currency ?? "default"}
          options={[
            { value: "default", label: t("props.currencyDefault", { code: isolated(defaultCurrency) }) },
            ...currencyCodes.map((code) => ({ value: code, label: tc(`currencies.${code}`) })),
          ]}
          onChange={(value) => writer.patch({ words: { style: words.style, currency: value === "default" ? null : (value as CurrencyCode) } })}
        />
      </FormField>
      <div>
        <GroupLabel id={writer.id("piastres-label")}>{t("fieldPanel.piastres")}</GroupLabel>
        <SegmentedControl<FractionStyle> id={writer.id("piastres")} ariaLabel={t("fieldPanel.piastres")} size="sm" value={style.fraction} options={fractions} onChange={(fraction) => change({ fraction })} />
      </div>
      {style.fraction !== "words" && <DigitsControl field={field} writer={writer} />}
      <div className="flex flex-col gap-1.5">
        <Switch id={writer.id("only")} label={t("fieldPanel.only")} checked={style.only} onChange={(only) => change({ only })} />
        <Switch id={writer.id("qualifier")} label={t("props.qualifier")} checked={style.qualifier} onChange={(qualifier) => change({ qualifier })} />
        {field.lang === "en" && (
          <>
            <Switch id={writer.id("use-and")} label={t("props.useAnd")} checked={style.useAnd} onChange={(useAnd) => change({ useAnd })} />
            <Switch id={writer.id("title-case")} label={t("props.titleCase")} checked={style.titleCase} onChange={(titleCase) => change({ titleCase })} />
          </>
        )}
        <Switch
          id={writer.id("use-default-style")}
          label={t("props.useDefaultStyle")}
          checked={words.style === null}
          onChange={(on) => writer.patch(useDefaultStylePatch(field, defaults, on))}
        />
      </div>
      <div>
        <GroupLabel id={writer.id("wrap-label")}>{t("fieldPanel.wrap")}</GroupLabel>
        <SegmentedControl<WrapChoice> id={writer.id("wrap")} ariaLabel={t("fieldPanel.wrap")} size="sm" value={shownWrap(field.fit)} options={wraps} onChange={(choice) => writer.patch(wrapPatch(field.fit, choice))} />
      </div>
    </>
  );
}

function AffixControls({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  return (
    <div className="grid grid-cols-2 gap-2">
      <FormField label={t("fieldPanel.prefix")} htmlFor={writer.id("prefix")}>
        <TextInput id={writer.id("prefix")} value={field.prefix} dir="auto" onChange={(prefix) => writer.patch({ prefix }, "prefix")} />
      </FormField>
      <FormField label={t("fieldPanel.suffix")} htmlFor={writer.id("suffix")}>
        <TextInput id={writer.id("suffix")} value={field.suffix} dir="auto" onChange={(suffix) => writer.patch({ suffix }, "suffix")} />
      </FormField>
    </div>
  );
}

function FillControl({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  return <FillInput field={field} writer={writer} hint={field.type === "amount_words" ? t("props.fillHint") : t("fieldPanel.fillHints.text")} />;
}

function FillInput({ field, writer, hint }: ControlProps & { hint: string | undefined }) {
  const { t } = useTranslation("editor");
  return (
    <FormField label={t("fieldPanel.fill")} hint={hint} htmlFor={writer.id("fill")}>
      <TextInput id={writer.id("fill")} value={field.fillChar} maxLength={3} dir="ltr" onChange={(fillChar) => writer.patch({ fillChar }, "fill")} />
    </FormField>
  );
}

function ThicknessControl({ field, writer }: ControlProps) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const thickness = field.type === "crossing" ? (field.crossing?.thickness ?? 0.4) : (field.line?.thickness ?? 0.3);
  return (
    <RangedNumberField
      id={writer.id("thickness")}
      label={t("props.thickness")}
      value={thickness}
      min={0.1}
      step={0.05}
      precision={2}
      suffix={tc("units.mm")}
      onChange={(next) =>
        writer.patch(field.type === "crossing" ? { crossing: { text: "", ...field.crossing, thickness: next } } : { line: { thickness: next } }, "thickness")
      }
    />
  );
}
