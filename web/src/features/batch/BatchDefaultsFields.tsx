/** The values every cheque of the batch takes where its row has none: the payee and batch fields. */
import { useTranslation } from "react-i18next";
import { effectiveLanguage } from "@/app/i18n";
import { labelIn } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import { touchPayee, usePayeeSuggestions } from "@/app/run";
import { Combobox, FormField, TextInput, useToast } from "@/app/ui";
import { batchStore } from "./batchStore";

export interface BatchDefaultsFieldsProps {
  template: Template;
  /** Offer the default payee. */
  payee: boolean;
  fields: readonly Field[];
  idPrefix: string;
}

export function BatchDefaultsFields({ payee, fields, idPrefix }: BatchDefaultsFieldsProps) {
  const { t, i18n } = useTranslation(["batch", "common"]);
  const toast = useToast();
  const defaults = batchStore((state) => state.defaults);
  const suggestions = usePayeeSuggestions(payee ? defaults.payee.trim() : "");

  const setPayee = (text: string) => batchStore.getState().set({ defaults: { ...batchStore.getState().defaults, payee: text } });
  const setField = (id: string, text: string) => {
    const current = batchStore.getState().defaults;
    batchStore.getState().set({ defaults: { ...current, fields: { ...current.fields, [id]: text } } });
  };

  const addPayee = async (name: string) => {
    setPayee(name);
    try {
      await touchPayee(name);
    } catch (error) {
      console.warn("batch: could not save the payee", error);
      toast.show({ tone: "danger", title: t("review.payeeSaveFailed") });
    }
  };

  return (
    <div className="flex flex-wrap gap-4">
      {payee && (
        <FormField label={t("review.defaultPayee")} htmlFor={`${idPrefix}-payee`} className="min-w-64 flex-1">
          <Combobox
            id={`${idPrefix}-payee`}
            value={defaults.payee}
            onChange={setPayee}
            onSelect={(option) => setPayee(option.label)}
            options={payee ? suggestions : []}
            onCreate={(text) => void addPayee(text.trim())}
            createLabel={(text) => t("review.addPayee", { name: text.trim() })}
            dir="auto"
          />
        </FormField>
      )}
      {fields.map((field) => (
        <FormField key={field.id} label={labelIn(field.label, effectiveLanguage(i18n.language))} htmlFor={`${idPrefix}-${field.id}`} className="min-w-48 flex-1">
          <TextInput id={`${idPrefix}-${field.id}`} value={defaults.fields[field.id] ?? ""} onChange={(text) => setField(field.id, text)} dir="auto" />
        </FormField>
      ))}
    </div>
  );
}
