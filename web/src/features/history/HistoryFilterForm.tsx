/** The history's filters as a column of labelled fields, in the side column or the drawer. */
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { bankColour, templateOptions, useBankImages } from "@/app/banks";
import type { DeletedTemplate } from "@/app/data/repos/history";
import type { Template } from "@/app/model/template";
import { BankAvatar, Button, DateInput, FormField, initialsOfBankName, SegmentedControl, Select, SelectMenu, type SelectMenuOption } from "@/app/ui";
import { AmountBoundInput } from "./AmountBoundInput";
import { anyFilter, filterKeys, type FilterChanges, type FilterName, type HistoryFilters } from "./filters";

export interface HistoryFilterFormProps {
  filters: HistoryFilters;
  onChange(changes: FilterChanges): void;
  onClear(): void;
  onDraft(changes: FilterChanges): void;
  templates: readonly Template[];
  deletedTemplates: readonly DeletedTemplate[];
  idPrefix: string;
}

const statusChoices = [
  ["printed", "status.printed"],
  ["reprinted", "status.reprinted"],
  ["exported", "status.exported_pdf"],
  ["draft", "status.draft"],
  ["void", "status.void"],
] as const;

export function HistoryFilterForm({ filters, onChange, onClear, onDraft, templates, deletedTemplates, idPrefix }: HistoryFilterFormProps) {
  const { t, i18n } = useTranslation("history");
  const id = (name: FilterName) => `${idPrefix}-${filterKeys[name]}`;
  const images = useBankImages(templates);
  const language = i18n.language;

  const templateChoices = useMemo<SelectMenuOption[]>(
    () => [
      { value: "", label: t("filters.allTemplates") },
      ...templateOptions(templates, images, language),
      ...deletedTemplates.map((deleted) => {
        const name = deleted.name || t("card.noTemplate");
        return {
          value: deleted.templateId,
          label: name,
          hint: t("filters.deletedTemplate"),
          leading: <BankAvatar nameEn={name} initials={initialsOfBankName(name) || "?"} color={bankColour(name)} imageUrl={null} size="sm" />,
        };
      }),
    ],
    [t, templates, images, language, deletedTemplates],
  );

  const dates = (from: "chequeFrom" | "doneFrom", to: "chequeTo" | "doneTo") =>
    ([from, to] as const).map((name) => (
      <FormField key={name} label={t(`filters.${name}`)} htmlFor={id(name)}>
        <DateInput
          id={id(name)}
          value={filters[name]}
          onChange={(value) => onChange({ [name]: value })}
          {...(name === from ? { max: filters[to] || undefined } : { min: filters[from] || undefined })}
        />
      </FormField>
    ));

  return (
    <div className="flex flex-col gap-4" data-testid="history-filters">
      <FormField label={t("filters.status")} htmlFor={id("status")}>
        <Select
          id={id("status")}
          value={filters.status}
          onChange={(status) => onChange({ status })}
          options={[{ value: "all", label: t("filters.all") }, ...statusChoices.map(([value, key]) => ({ value, label: t(key) }))]}
        />
      </FormField>
      <FormField label={t("filters.template")} htmlFor={id("templateId")}>
        <SelectMenu id={id("templateId")} value={filters.templateId} onChange={(templateId) => onChange({ templateId })} options={templateChoices} searchable />
      </FormField>
      <FormField label={t("filters.language")} htmlFor={id("language")}>
        <SegmentedControl
          id={id("language")}
          size="sm"
          ariaLabel={t("filters.language")}
          value={filters.language}
          onChange={(value) => onChange({ language: value })}
          options={[
            { value: "", label: t("filters.any") },
            { value: "ar", label: <span lang="ar">{t("common:languages.ar")}</span> },
            { value: "en", label: <span lang="en">{t("common:languages.en")}</span> },
            { value: "mixed", label: t("common:languages.mixed") },
          ]}
        />
      </FormField>
      {dates("chequeFrom", "chequeTo")}
      {dates("doneFrom", "doneTo")}
      <div className="grid grid-cols-2 gap-2">
        {(["amountMin", "amountMax"] as const).map((name) => (
          <FormField key={name} label={t(name === "amountMin" ? "filters.amountFrom" : "filters.amountTo")} htmlFor={id(name)}>
            <AmountBoundInput
              id={id(name)}
              value={filters[name]}
              label={t(name === "amountMin" ? "filters.amountFrom" : "filters.amountTo")}
              onCommit={(value) => onChange({ [name]: value })}
              onDraft={(value) => onDraft({ [name]: value })}
            />
          </FormField>
        ))}
      </div>
      <Button variant="secondary" onClick={onClear} disabled={!anyFilter(filters)}>
        {t("filters.clear")}
      </Button>
    </div>
  );
}
