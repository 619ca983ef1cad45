import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { toArabicDigits } from "../model/digits";
import { SegmentedControl, type SegmentedOption } from "./SegmentedControl";

export type DigitStyleChoice = "follow" | "arabic-indic" | "latin";

export interface DigitStylePickerLabels {
  follow?: string;
  arabicIndic: string;
  latin: string;
  willPrint?: ReactNode;
  followingNote?: (language: "ar" | "en") => ReactNode;
}

export interface DigitStylePickerProps {
  scope?: "template" | "field";
  value: DigitStyleChoice;
  onChange: (value: DigitStyleChoice) => void;
  printLanguage?: "ar" | "en";
  label?: string;
  labels: DigitStylePickerLabels;
  /** Names of the two samples, for assistive technology. */
  samples?: { latin?: string; arabicIndic?: string };
  sampleSource?: string;
  disabled?: boolean;
  size?: "sm" | "md";
}

/** A Latin sample in Arabic-Indic digits, with the Arabic thousands separator and point. */
export function arabicIndicSample(source: string): string {
  return toArabicDigits(source.replaceAll(",", "\u066C"), true);
}

/** What prints: "follow" means the print language's own digits. */
export function effectiveDigitStyle(value: DigitStyleChoice, printLanguage: "ar" | "en"): "arabic-indic" | "latin" {
  if (value !== "follow") return value;
  return printLanguage === "ar" ? "arabic-indic" : "latin";
}

/** Which digits print: Arabic-Indic, Latin, or (for a field) whatever its language uses. */
export function DigitStylePicker({
  scope = "template",
  value,
  onChange,
  printLanguage = "ar",
  label,
  labels,
  samples,
  sampleSource = "250,000.00",
  disabled = false,
  size = "sm",
}: DigitStylePickerProps) {
  const options: SegmentedOption<DigitStyleChoice>[] = [
    ...(scope === "field" ? [{ value: "follow" as const, label: labels.follow ?? "" }] : []),
    { value: "arabic-indic", label: labels.arabicIndic },
    { value: "latin", label: labels.latin },
  ];
  const effective = effectiveDigitStyle(value, printLanguage);
  const sample = (style: "arabic-indic" | "latin", text: string, name: string | undefined) => (
    <span
      data-digit-sample={style}
      data-effective={style === effective || undefined}
      aria-label={name ? `${name}: ${text}` : undefined}
      className={joinClasses(
        "rounded-sm border px-1.5 py-0.5 font-mono text-xs tabular-nums",
        style === effective ? "border-accent/50 bg-accent/10 text-fg" : "border-border text-fg-subtle",
      )}
    >
      <bdi dir="ltr">{text}</bdi>
    </span>
  );
  return (
    <div className="flex flex-col gap-1.5">
      <SegmentedControl options={options} value={value} onChange={onChange} ariaLabel={label} size={size} disabled={disabled} />
      <div className="flex flex-wrap items-center gap-1.5 text-xs text-fg-muted">
        {labels.willPrint !== undefined && <span>{labels.willPrint}</span>}
        <span className="inline-flex gap-1.5" dir="ltr">
          {sample("arabic-indic", arabicIndicSample(sampleSource), samples?.arabicIndic)}
          {sample("latin", sampleSource, samples?.latin)}
        </span>
      </div>
      {value === "follow" && labels.followingNote && <p className="m-0 text-xs text-fg-subtle">{labels.followingNote(printLanguage)}</p>}
    </div>
  );
}
