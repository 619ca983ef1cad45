/** The header of one batch in the history: back, its title, its facts and its actions. */
import { ArrowLeft, ArrowRight } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { textDirection } from "@/app/i18n/languages";
import { Button, TruncatedText } from "@/app/ui";

export interface BatchDetailFact {
  label: string;
  value: string;
}

export interface BatchDetailHeaderProps {
  backLabel: string;
  onBack(): void;
  title: string;
  /** "auto" for a name read in its own direction (the default), "inherit" for a sentence of the page. */
  titleDir?: "auto" | "inherit";
  facts: readonly BatchDetailFact[];
  actions?: ReactNode;
}

/** Digits, Latin letters, spaces and these signs: a value that reads left to right. */
const LEFT_TO_RIGHT_VALUE = /^[0-9A-Za-z .,:/\-–→+#%×()]*$/;

/** Whether a value is isolated left to right: made only of those characters, with a digit in it. */
export function isLeftToRightValue(value: string): boolean {
  return LEFT_TO_RIGHT_VALUE.test(value) && /[0-9]/.test(value);
}

export function BatchDetailHeader({ backLabel, onBack, title, titleDir = "auto", facts, actions }: BatchDetailHeaderProps) {
  const { i18n } = useTranslation();
  const rtl = textDirection(i18n.language) === "rtl";
  return (
    <header className="flex flex-col gap-3" data-testid="batch-detail-header">
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="ghost" icon={rtl ? ArrowRight : ArrowLeft} onClick={onBack}>
          {backLabel}
        </Button>
        <TruncatedText as="h1" text={title} dir={titleDir} className="flex-1 text-xl font-semibold" />
        {actions && <div className="flex flex-wrap gap-2">{actions}</div>}
      </div>
      <dl className="flex flex-wrap gap-x-6 gap-y-2 text-sm">
        {facts.map((fact) => (
          <div key={fact.label} className="flex flex-col">
            <dt className="text-fg-muted">{fact.label}</dt>
            <dd className="font-medium">{isLeftToRightValue(fact.value) ? <bdi dir="ltr">{fact.value}</bdi> : <bdi>{fact.value}</bdi>}</dd>
          </div>
        ))}
      </dl>
    </header>
  );
}
