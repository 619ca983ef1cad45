import { ArrowDownToLine, CircleCheckBig, LoaderCircle, TriangleAlert, X } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { focusRingClass, joinClasses, transitionClass } from "@/app/theme";
import { Button, IconButton, ProgressBar } from "@/app/ui";
import { progressFraction, type BannerState } from "./bannerSpec";
import { NotesPopover } from "./NotesPopover";
import { VersionChip } from "./VersionChip";

export interface UpdateCardProps {
  state: BannerState;
  version: string;
  progress?: number | null;
  title: string;
  notes?: string | null;
  primaryLabel?: string;
  onPrimary?: () => void;
  secondaryLabel?: string;
  onSecondary?: () => void;
  notesLabel?: string;
  onViewNotes?: () => void;
  lang: "en" | "ar";
  variant?: "rail" | "header";
}

const showsProgress = (state: BannerState) => state === "available" || state === "downloading";
const showsPrimary = (state: BannerState) => state === "ready" || state === "error";

const borderClass: Readonly<Record<BannerState, string>> = {
  ready: "border-accent/40",
  error: "border-warning/45",
  available: "border-border",
  downloading: "border-border",
  installing: "border-border",
};

function StateIcon({ state, small }: { state: BannerState; small: boolean }) {
  const size = small ? "size-3.5 shrink-0" : "size-4 shrink-0";
  const tone = state === "error" ? "text-warning" : "text-accent";
  if (state === "installing") return <LoaderCircle aria-hidden="true" className={joinClasses(size, tone, "animate-spin")} data-update-icon="installing" />;
  if (state === "ready") return <CircleCheckBig aria-hidden="true" className={joinClasses(size, tone)} data-update-icon="ready" />;
  if (state === "error") return <TriangleAlert aria-hidden="true" className={joinClasses(size, tone)} data-update-icon="error" />;
  return <ArrowDownToLine aria-hidden="true" className={joinClasses(size, tone, "animate-ny-update-drop")} data-update-icon="download" />;
}

/** One update banner, as a one-line strip in the header or a card in the rail. */
export function UpdateCard(props: UpdateCardProps) {
  const { state, version, progress, title, notes, primaryLabel, onPrimary, secondaryLabel, onSecondary, notesLabel, onViewNotes, lang, variant = "rail" } = props;
  const { t } = useTranslation();
  const card = useRef<HTMLDivElement>(null);
  const notesLink = useRef<HTMLButtonElement>(null);
  const [notesOpen, setNotesOpen] = useState(false);
  // Escape and the close button hand the focus back to the link; a press elsewhere keeps it there.
  const closeNotes = useCallback((returnFocus: boolean) => {
    setNotesOpen(false);
    if (returnFocus) notesLink.current?.focus();
  }, []);

  const fraction = showsProgress(state) ? progressFraction(progress) : null;
  const percent = fraction === null ? null : Math.round(fraction * 100);
  const header = variant === "header";
  const primary = showsPrimary(state) && primaryLabel !== undefined && onPrimary !== undefined;
  const notesShown = notesLabel !== undefined && ((notes !== null && notes !== undefined && notes !== "") || onViewNotes !== undefined);

  const notesButton = notesShown && (
    <button
      ref={notesLink}
      type="button"
      aria-expanded={notesOpen}
      aria-haspopup="dialog"
      onClick={() => {
        onViewNotes?.();
        if (notesOpen) closeNotes(true);
        else setNotesOpen(true);
      }}
      className={joinClasses("shrink-0 rounded text-xs font-medium text-accent underline-offset-2 hover:underline", focusRingClass, transitionClass)}
      data-update-notes-link=""
    >
      {notesLabel}
    </button>
  );

  const popover = notesOpen && notesLabel !== undefined && (
    <NotesPopover anchor={card} variant={variant} label={notesLabel} closeLabel={t("actions.close")} version={version} notes={notes ?? ""} onClose={closeNotes} />
  );

  const announce = state === "error" ? { role: "alert" } : { role: "status", "aria-live": "polite" as const };
  const common = {
    ref: card,
    lang,
    "data-update-banner": variant,
    "data-update-state": state,
  };

  if (header) {
    return (
      <div
        {...common}
        className={joinClasses("flex h-7 max-w-[30rem] min-w-0 items-center gap-2 rounded-md border bg-raised ps-2 pe-0.5 text-xs", borderClass[state])}
      >
        <StateIcon state={state} small />
        <span {...announce} title={title} className="min-w-0 flex-1 truncate font-medium text-fg" data-update-title="">
          {title}
        </span>
        {showsProgress(state) && (
          <div className="w-14 shrink-0">
            <ProgressBar value={fraction} className="h-1" />
          </div>
        )}
        {notesButton}
        {primary && (
          <Button size="sm" variant={state === "error" ? "secondary" : "primary"} onClick={onPrimary} data-update-primary="">
            {primaryLabel}
          </Button>
        )}
        {secondaryLabel !== undefined && onSecondary !== undefined && <IconButton icon={X} size="sm" label={secondaryLabel} onClick={onSecondary} data-update-secondary="" />}
        {popover}
      </div>
    );
  }

  return (
    <div {...common} className={joinClasses("flex flex-col gap-2 rounded-lg border bg-raised p-2.5 text-xs", borderClass[state])}>
      <div className="flex items-start gap-2">
        <span className="mt-px flex">
          <StateIcon state={state} small={false} />
        </span>
        <span {...announce} className="line-clamp-3 min-w-0 flex-1 font-medium break-words text-fg" data-update-title="">
          {title}
        </span>
        <VersionChip version={version} />
      </div>
      {showsProgress(state) && (
        <div className="flex items-center gap-2">
          <ProgressBar value={fraction} className="flex-1" />
          {percent !== null && (
            <span dir="ltr" className="shrink-0 font-mono text-2xs text-fg-muted tabular-nums" data-update-percent="">
              {percent}%
            </span>
          )}
        </div>
      )}
      {(primary || (secondaryLabel !== undefined && onSecondary !== undefined)) && (
        <div className="flex flex-wrap items-center gap-1.5">
          {primary && (
            <Button size="sm" variant={state === "error" ? "secondary" : "primary"} onClick={onPrimary} data-update-primary="">
              {primaryLabel}
            </Button>
          )}
          {secondaryLabel !== undefined && onSecondary !== undefined && (
            <Button size="sm" variant="ghost" onClick={onSecondary} data-update-secondary="">
              {secondaryLabel}
            </Button>
          )}
        </div>
      )}
      {notesButton && <div className="flex">{notesButton}</div>}
      {popover}
    </div>
  );
}
