/** The form column of the fill screen: the template, then what the cheque says. */
import { useTranslation } from "react-i18next";
import { useBankOptions } from "@/app/banks";
import type { ChequeValues, CurrencyCode, WordsSettings } from "@/app/model/cheque";
import { wordsForField } from "@/app/model/compose";
import { labelIn } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import { usePayeeSuggestions } from "@/app/run";
import { Badge, Button, Combobox, DateInput, FormField, NoticeBanner, NumberInput, SelectMenu, TextArea, TextInput } from "@/app/ui";
import { amountHint, amountTextProblem, withInstalmentNumber, withInstalmentTotal } from "./amountEntry";
import { typedTextFields, usesInstalment, wordsFields } from "./job";
import { weekdayName } from "./weekday";

export interface FillFormProps {
  templates: readonly Template[];
  template: Template | null;
  /** The template as this run prints it (its language switched where the run asks for it). */
  prepared: Template | null;
  onChooseTemplate: (id: string) => void;
  values: ChequeValues;
  onValues: (values: ChequeValues) => void;
  amountText: string;
  onAmountText: (text: string) => void;
  pendingAmount: string | null;
  onUseNewAmount: () => void;
  onKeepOwnWords: () => void;
  /** Words typed by hand into an amount-in-words field. */
  onWords: (fieldId: string, text: string) => void;
  onAddPayee: (name: string) => void;
  currency: CurrencyCode;
  settings: WordsSettings;
  pastDate: boolean;
  lang: "en" | "ar";
}

const NO_BREAK_SPACE = /\u00A0/g;

export function FillForm(props: FillFormProps) {
  const { template, prepared, values, onValues, lang } = props;
  const { t } = useTranslation(["fill", "common"]);
  const templateOptions = useBankOptions(props.templates);
  return (
    <div className="flex min-w-0 flex-col gap-4">
      <FormField label={t("chooseTemplate")} htmlFor="fill-template">
        <SelectMenu
          id="fill-template"
          options={templateOptions}
          value={template?.id ?? null}
          onChange={props.onChooseTemplate}
          placeholder={t("chooseTemplatePlaceholder")}
          searchable
          searchPlaceholder={t("common:actions.search")}
          emptyLabel={t("common:state.noMatch")}
        />
      </FormField>
      {template && prepared && <ChequeFields {...props} template={template} prepared={prepared} />}
    </div>
  );
}

function ChequeFields({ template, prepared, values, onValues, lang, ...props }: FillFormProps & { template: Template; prepared: Template }) {
  const { t } = useTranslation(["fill", "common"]);
  const suggestions = usePayeeSuggestions(values.payee);
  const problem = amountTextProblem(props.amountText);
  const set = (change: Partial<ChequeValues>) => onValues({ ...values, ...change });
  return (
    <>
      {template.fields.some((field) => field.type === "payee") && (
        <FormField label={t("payee")} htmlFor="fill-payee">
          <Combobox
            id="fill-payee"
            dir="auto"
            value={values.payee}
            onChange={(payee) => set({ payee })}
            options={suggestions}
            filter={false}
            placeholder={t("payeePlaceholder")}
            onCreate={props.onAddPayee}
            createLabel={(name) => t("addPayee", { name: `\u2068${name.trim()}\u2069` })}
          />
        </FormField>
      )}
      <FormField
        label={t("date")}
        htmlFor="fill-date"
        error={props.pastDate ? t("warnings.pastDate") : undefined}
        hint={<span data-weekday="">{weekdayName(values.date, lang)}</span>}
      >
        <DateInput id="fill-date" value={values.date} onChange={(date) => set({ date })} invalid={props.pastDate} />
      </FormField>
      <FormField
        label={t("amount")}
        htmlFor="fill-amount"
        error={problem === null ? undefined : t(problem === "decimals" ? "amountDecimals" : "amountInvalid")}
        hint={
          <bdi dir="ltr" data-amount-hint="">
            {amountHint(values.amount, props.currency, (key, options) => t(key, options))}
          </bdi>
        }
      >
        <TextInput id="fill-amount" dir="ltr" value={props.amountText} onChange={props.onAmountText} invalid={problem !== null} className="font-mono tabular-nums" />
      </FormField>
      {usesInstalment(template.fields) && (
        <FormField label={t("instalment")} htmlFor="fill-instalment">
          <div className="flex items-center gap-2">
            <NumberInput id="fill-instalment" min={1} precision={0} value={values.instalment?.n ?? null} onChange={(n) => onValues(withInstalmentNumber(values, n))} />
            <span className="shrink-0 text-sm text-fg-muted">{t("instalmentOf")}</span>
            <NumberInput
              id="fill-instalment-total"
              ariaLabel={`${t("instalment")} ${t("instalmentOf")}`}
              min={1}
              precision={0}
              disabled={values.instalment === null}
              value={values.instalment?.total ?? null}
              onChange={(total) => onValues(withInstalmentTotal(values, total))}
            />
          </div>
        </FormField>
      )}
      {wordsFields(prepared.fields).map((field) => (
        <WordsField key={field.id} field={field} {...props} values={values} onValues={onValues} lang={lang} template={template} prepared={prepared} />
      ))}
      {typedTextFields(template.fields).map((field) => (
        <FormField key={field.id} label={labelIn(field.label, lang)} htmlFor={`fill-f-${field.id}`}>
          <TextInput id={`fill-f-${field.id}`} dir="auto" value={values.fields[field.id] ?? ""} onChange={(text) => set({ fields: { ...values.fields, [field.id]: text } })} />
        </FormField>
      ))}
    </>
  );
}

function WordsField({ field, values, onValues, onWords, lang, settings, pendingAmount, onUseNewAmount, onKeepOwnWords }: FillFormProps & { field: Field }) {
  const { t } = useTranslation(["fill", "common"]);
  const override = values.overrides[field.id];
  const edited = override !== undefined;
  const text = edited ? override : wordsForField(field, values.amount, settings).replace(NO_BREAK_SPACE, " ");
  const id = `fill-w-${field.id}`;
  const withoutOverride = () => {
    const { [field.id]: _dropped, ...rest } = values.overrides;
    onValues({ ...values, overrides: rest });
  };
  return (
    <div className="flex min-w-0 flex-col gap-1.5" data-words-field={field.id}>
      <div className="flex items-center justify-between gap-2">
        <label htmlFor={id} className="text-xs font-medium text-fg-muted">
          {t("words", { label: labelIn(field.label, lang) })}
        </label>
        <Badge tone={edited ? "warning" : "info"}>{t(edited ? "wordsEdited" : "wordsAuto")}</Badge>
      </div>
      <TextArea
        id={id}
        rows={3}
        dir={field.lang === "ar" ? "rtl" : "ltr"}
        value={text}
        onChange={(next) => onWords(field.id, next)}
      />
      {edited && pendingAmount !== null && (
        <div role="status">
          <NoticeBanner
            tone="warning"
            placement="inline"
            compact
            role="none"
            body={t("overrideBody")}
            action={
              <div className="flex flex-wrap gap-2">
                <Button size="sm" variant="primary" onClick={onUseNewAmount}>
                  {t("useNew")}
                </Button>
                <Button size="sm" variant="secondary" onClick={onKeepOwnWords}>
                  {t("keepMine")}
                </Button>
              </div>
            }
          />
        </div>
      )}
      {edited && pendingAmount === null && (
        <Button size="sm" variant="ghost" className="self-start" onClick={withoutOverride}>
          {t("resetWords")}
        </Button>
      )}
    </div>
  );
}
