import { useTranslation } from "react-i18next";
import { FormField } from "../ui/FormField";
import { Select } from "../ui/Select";
import type { SystemPrinterChoice } from "./useSystemPrinter";

export interface SystemPrinterFieldProps {
  id: string;
  printers: SystemPrinterChoice;
}

/** The system printer the cheques go to, where the user picks one. */
export function SystemPrinterField({ id, printers }: SystemPrinterFieldProps) {
  const { t } = useTranslation();
  if (!printers.enabled) return null;
  const none = !printers.loading && printers.printers.length === 0;
  return (
    <FormField label={t("print:systemPrinter.label")} hint={t("print:systemPrinter.hint")} error={none ? t(printers.silent ? "print:systemPrinter.silent" : "print:systemPrinter.none") : undefined} htmlFor={id}>
      <Select
        id={id}
        value={printers.selected ?? ""}
        onChange={printers.choose}
        disabled={none}
        invalid={none}
        placeholder={t(printers.loading ? "print:systemPrinter.loading" : "print:systemPrinter.choose")}
        options={printers.printers.map((name) => ({ value: name, label: name }))}
      />
    </FormField>
  );
}
