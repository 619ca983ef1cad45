/** One batch in the history: its bank, what it holds and how much of it went out. */
import type { Ref } from "react";
import { BankAvatar, TruncatedText, type AvatarShape, type StatusTone, statusTones } from "@/app/ui";

export interface BatchCardTotal {
  label: string;
  value: string;
  tone?: StatusTone;
}

export interface BatchCardPill {
  status: string;
  count: number;
  label: string;
  tone: StatusTone;
}

export interface BatchCardProps {
  bank: { initials: string; colour: string; imageUrl?: string | null; shape?: AvatarShape; name: string };
  title: string;
  /** "auto" for a name read in its own direction (the default), "inherit" for a sentence of the page. */
  titleDir?: "auto" | "inherit";
  subtitle?: string | null;
  templateName: string;
  createdLabel: string;
  countLabel: string;
  totalLabel: string;
  dateRangeLabel: string;
  totals: readonly BatchCardTotal[];
  pills: readonly BatchCardPill[];
  selected?: boolean;
  lang?: string;
  /**
   * The tooltips only the pointer shows (the bank's name, a cut text whole): off for a card far
   * from the window, which no pointer can reach, so that a long list is built without them.
   */
  tooltips?: boolean;
  cardRef?: Ref<HTMLButtonElement>;
  onOpen(): void;
}

export function BatchCard(props: BatchCardProps) {
  const { bank, title, titleDir = "auto", subtitle, templateName, createdLabel, countLabel, totalLabel, dateRangeLabel, totals, pills, selected = false, lang, tooltips = true, cardRef, onOpen } = props;
  return (
    <button
      ref={cardRef}
      type="button"
      lang={lang}
      aria-current={selected || undefined}
      onClick={onOpen}
      data-testid="batch-card"
      className={`flex w-full flex-col gap-3 rounded-lg border bg-surface p-4 text-start transition-colors hover:bg-surface-2 ${
        selected ? "border-accent ring-2 ring-accent" : "border-border"
      }`}
    >
      <span className="flex items-start gap-3">
        <BankAvatar nameEn={bank.name} initials={bank.initials} color={bank.colour} imageUrl={bank.imageUrl ?? null} shape={bank.shape} size="md" tooltip={tooltips} />
        <span className="flex min-w-0 flex-1 flex-col">
          <TruncatedText text={title} dir={titleDir} className="font-semibold text-fg" tooltip={tooltips} />
          {subtitle && <TruncatedText text={subtitle} className="text-sm text-fg-muted" tooltip={tooltips} />}
          <TruncatedText text={templateName} className="text-xs text-fg-subtle" tooltip={tooltips} />
        </span>
      </span>
      <span className="flex flex-wrap gap-x-3 gap-y-1 text-xs text-fg-muted">
        <span>{createdLabel}</span>
        <span>{countLabel}</span>
        <span>{totalLabel}</span>
        <span data-date-range="">{dateRangeLabel}</span>
      </span>
      {totals.length > 0 && (
        <span className="flex flex-col gap-1 text-sm">
          {totals.map((total) => (
            <span key={total.label} className="flex items-center justify-between gap-2">
              <span className="flex items-center gap-1.5">
                {total.tone && <span aria-hidden="true" className={`size-2 rounded-full ${statusTones[total.tone].dot}`} />}
                {total.label}
              </span>
              <span dir="ltr" title={total.value} className="truncate tabular-nums">
                {total.value}
              </span>
            </span>
          ))}
        </span>
      )}
      {pills.some((pill) => pill.count > 0) && (
        <span className="flex flex-wrap gap-1.5">
          {pills
            .filter((pill) => pill.count > 0)
            .map((pill) => (
              <span key={pill.status} className={`rounded-full px-2 py-0.5 text-xs ${statusTones[pill.tone].box}`}>
                <span className="tabular-nums">{pill.count}</span> {pill.label}
              </span>
            ))}
        </span>
      )}
    </button>
  );
}
