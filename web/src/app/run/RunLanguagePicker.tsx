/**
 * The languages one print run uses, without changing the template. Only a template that prints in
 * both languages can switch; left "as template", it may follow the payee's language.
 */
import { useTranslation } from "react-i18next";
import type { RunLanguage } from "../model/language";
import type { TemplateLanguages } from "../model/template";
import { Badge } from "../ui/Badge";
import { SegmentedControl, type SegmentedOption } from "../ui/SegmentedControl";

export interface RunLanguagePickerProps {
  value: RunLanguage;
  onChange: (value: RunLanguage) => void;
  templateLanguages: TemplateLanguages;
  caption?: boolean;
  /** What "as template" resolves to: a language, or "rows" when each row follows its own payee. */
  followsPayee?: RunLanguage | "rows" | null;
}

export function RunLanguagePicker({ value, onChange, templateLanguages, caption = true, followsPayee = null }: RunLanguagePickerProps) {
  const { t } = useTranslation();
  if (templateLanguages !== "both") return null;
  const options: SegmentedOption<RunLanguage>[] = [
    { value: "template", label: t("runLanguage.template") },
    {
      value: "en",
      label: (
        <span lang="en" dir="ltr">
          {t("runLanguage.en")}
        </span>
      ),
    },
    {
      value: "ar",
      label: (
        <span lang="ar" dir="rtl">
          {t("runLanguage.ar")}
        </span>
      ),
    },
  ];
  const follows = value === "template" && (followsPayee === "ar" || followsPayee === "en") ? followsPayee : null;
  return (
    <div data-run-language={value} className="flex min-w-0 flex-col gap-1">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-xs font-medium text-fg-muted">{t("runLanguage.label")}</span>
        <SegmentedControl size="sm" options={options} value={value} onChange={onChange} ariaLabel={t("runLanguage.label")} />
        {value !== "template" && <Badge tone="info">{t("runLanguage.differs")}</Badge>}
      </div>
      {value === "template" && followsPayee === "rows" && <p className="m-0 text-xs text-fg-subtle">{t("runLanguage.followsPayeeRows")}</p>}
      {follows !== null && (
        <p data-follows-payee={follows} className="m-0 text-xs text-fg-subtle">
          {t("runLanguage.followsPayee", { language: `\u2068${t(`runLanguage.${follows}`)}\u2069` })}
        </p>
      )}
      {caption && <p className="m-0 text-xs text-fg-subtle">{t("runLanguage.caption")}</p>}
    </div>
  );
}
