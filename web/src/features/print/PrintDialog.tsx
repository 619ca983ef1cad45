import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { PrinterProfile } from "../../app/data/repos/printerProfiles";
import {
  clearPrintDocument,
  nativePrintPlatform,
  owedCancelTexts,
  paperOptionTexts,
  PrintCancelledError,
  PrintMayHavePrintedError,
  printErrorText,
  printService,
  profileCaption,
  profileLabel,
  recordAnswer,
  shownQueueState,
  SystemPrinterField,
  useQueueStates,
  useSystemPrinter,
  type PrinterProfilesChoice,
  type QueueState,
  type Translate,
} from "../../app/print";
import { newId } from "../../app/start/ids";
import { Button, Checkbox, FormField, Modal, NoticeBanner, ProgressBar, Select, useToast } from "../../app/ui";
import { useLatest } from "../../app/ui/useLatest";
import { alignmentPieces } from "./alignmentPieces";
import { PrintLoadingPanel } from "./PrintLoadingPanel";
import { asksAgain, counterText, offPageCount, runCounters, WARNINGS_SHOWN, type ChequeSize, type PrintPart, type PrintStep } from "./printRun";

/** The printer select's value for saving a PDF instead of printing. */
export const PDF_CHOICE = "__pdf__";

export interface PrintDialogProps {
  open: boolean;
  onClose(): void;
  /** The number of cheques offered. */
  count: number;
  /** "single", "reprint", or anything else for a batch. */
  variant?: string;
  printers: PrinterProfilesChoice;
  /** The screen's own extra content, or a function of the PDF choice that gives it. */
  options?: ReactNode | ((context: { pdf: boolean }) => ReactNode);
  warnings?: readonly string[];
  /**
   * Some of the cheques are already on paper, or may be (printed, or sent and never answered for):
   * the text of a box the user ticks before Print sends anything. A PDF needs no such word.
   */
  printAgain?: string | null;
  onReviewFirst?(): void;
  parts(): PrintPart[];
  /** The screen's own PDF export. */
  exportPdf(): Promise<unknown>;
  onAdjustOffset?(): void;
  /**
   * The run ended with `printedCount` cheques recorded; `ending` "cancelled" when the user cancelled
   * it, the dialog having said what was recorded (unless `reportsRecordedCancel`).
   */
  onFinished?(printedCount: number, ending?: "cancelled"): void;
  /**
   * The screen's own message after a run cancelled with cheques recorded tells of the cancel too:
   * the dialog then says nothing of it, so the user reads one message. A cancel with nothing
   * recorded is still the dialog's to tell.
   */
  reportsRecordedCancel?: boolean;
  /** For the alignment test. */
  templateId?: string;
  sizes?: readonly ChequeSize[];
}

interface Run {
  parts: PrintPart[];
  /**
   * Per part, the printer job it went out as, when the host printed it: the host keeps the job until
   * the user has answered for it, and what the user says did not print is taken off the queue first.
   */
  jobs: (string | null)[];
  /** Cheques confirmed so far. */
  printed: number;
  profile: PrinterProfile;
  printer: string | null;
}

const noWarnings: readonly string[] = [];
const noSizes: readonly ChequeSize[] = [];

/**
 * The one way screens print cheques: choose the printer (or a PDF), print part by part, and record
 * as printed only the cheques the user says came out right.
 */
export function PrintDialog(props: PrintDialogProps) {
  const { open, count, variant, printers, options, warnings = noWarnings, printAgain = null, onReviewFirst, sizes = noSizes, templateId } = props;
  const { t: translate } = useTranslation();
  const t: Translate = (key, values) => translate(key, values);
  const toast = useToast();
  const latest = useLatest(props);

  const [step, setStep] = useState<PrintStep>({ kind: "setup" });
  const [pdf, setPdf] = useState(false);
  const [busy, setBusy] = useState(false);
  const [printed, setPrinted] = useState(0);
  // Pages of the part being sent that the host has taken: a bar that fills, not one that pulses
  // for the minutes a long batch takes (a looping animation redraws the window all that time).
  const [sentPages, setSentPages] = useState(0);
  const [alignment, setAlignment] = useState({ mounted: false, open: false });
  // Asked anew each time the dialog opens: a word given for one run is not given for the next.
  const [againConfirmed, setAgainConfirmed] = useState(false);
  const run = useRef<Run | null>(null);
  // Set at once on the first click, before any re-render could disable the button.
  const working = useRef(false);
  const confirming = useRef(false);
  // The part being sent: the Cancel button, or the dialog going away (the screen left), cancels it.
  const sending = useRef<AbortController | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      sending.current?.abort();
    };
  }, []);

  useEffect(() => {
    if (!open) return;
    setPdf(false);
    setAgainConfirmed(false);
    setAlignment((current) => ({ ...current, open: false }));
  }, [open]);

  const profile = printers.profile;
  const paper = paperOptionTexts(profile.rotation);
  const offPage = offPageCount(sizes, profile.rotation, pdf);
  const shownWarnings = offPage > 0 ? [t("print:offPage.warning", { count: offPage }), ...warnings] : warnings;
  const systemPrinter = useSystemPrinter(open && !pdf, profile.printerName);
  const printerMissing = !pdf && systemPrinter.enabled && systemPrinter.selected === null;
  // Until the stored profiles are read the profile is a stand-in without the printer's corrections.
  const profileUnread = !pdf && !printers.loaded;
  const againUnconfirmed = !pdf && printAgain !== null && !againConfirmed;

  // The message says what happened in the user's words; the failure's own text is kept in the console.
  const showError = (error: unknown, extra?: string) => {
    console.error("print dialog: the run failed", error);
    const body = printErrorText(t, error, { asksAgain: asksAgain(latest.current.variant) });
    toast.show({ tone: "danger", title: t("common:errors.generic"), body: extra === undefined ? body : `${body} ${extra}` });
  };

  function finish(ending?: "cancelled") {
    clearPrintDocument();
    const done = run.current?.printed ?? 0;
    run.current = null;
    working.current = false;
    setPrinted(0);
    setStep({ kind: "setup" });
    setBusy(false);
    latest.current.onClose();
    if (ending === undefined) latest.current.onFinished?.(done);
    else latest.current.onFinished?.(done, ending);
  }

  async function sendPart(index: number) {
    const current = run.current;
    const part = current?.parts[index];
    if (!current || !part) return;
    setStep({ kind: "sending", part: index });
    setSentPages(0);
    const controller = new AbortController();
    sending.current = controller;
    // Named here, so that the question that follows can ask the host about it.
    const job = nativePrintPlatform() === null ? null : newId();
    current.jobs[index] = job;
    try {
      const jobs = await part.prepare(current.profile.printerName);
      await printService.print(jobs, current.profile, {
        printer: current.printer,
        onSent: setSentPages,
        signal: controller.signal,
        batch: part.batchId?.() ?? null,
        ...(job === null ? {} : { job }),
      });
    } catch (error) {
      sending.current = null;
      // The screen went while the part was on its way: its job was cancelled and nothing of it
      // prints; its rows stay sent, and the screen asks about them when it is opened again.
      if (!mounted.current) return;
      if (error instanceof PrintMayHavePrintedError) {
        // The printer server did not confirm letting the part go to print: it may print whole. The
        // question itself says so beside what the queue says, and nothing else speaks: a message
        // that printing failed would invite printing the same cheques again.
        console.error("print dialog: letting the part go to print was not confirmed", error.cause);
        setStep({ kind: "confirm", part: index, partial: false, good: "", releaseUnconfirmed: true });
        return;
      }
      // Ended before it was let go to print: nothing of the part reached the paper.
      await part.release?.();
      if (error instanceof PrintCancelledError) {
        const before = current.printed;
        if (before === 0) toast.show({ tone: "info", title: t("print:cancelled") });
        else if (!latest.current.reportsRecordedCancel) toast.show({ tone: "info", title: t("print:cancelledAfter", { count: before }) });
        finish("cancelled");
        return;
      }
      showError(error, t("print:nothingPrinted"));
      finish();
      return;
    }
    sending.current = null;
    setStep(index + 1 < current.parts.length ? { kind: "check", part: index } : { kind: "confirm", part: index, partial: false, good: "" });
  }

  /**
   * Records `good` cheques of the current part, then goes on with the next part, or ends the run (and,
   * for "adjustOffset", opens the printer's settings).
   */
  async function confirmGood(index: number, good: number, then: "goOn" | "finish" | "adjustOffset") {
    const current = run.current;
    const part = current?.parts[index];
    if (!current || !part || confirming.current) return;
    confirming.current = true;
    setBusy(true);
    try {
      // The queue first: a record of "not printed" must never meet a cheque that prints later.
      const job = current.jobs[index] ?? null;
      const record = async () => {
        if (good > 0) {
          // The profile's name, not the system printer's: that is the record a reprint chooses by.
          await part.confirm(good, current.profile.printerName);
          current.printed += good;
          setPrinted(current.printed);
        } else {
          await part.release?.();
        }
      };
      const notPrinted = part.labels.length - good;
      const taken = () => toast.show({ tone: "info", title: t("print:answer.cancelled", { count: notPrinted }) });
      const { owed } = await recordAnswer(job === null ? null : { job }, good >= part.labels.length, record, taken);
      if (owed > 0) {
        // Kept until closed: what may still print is for the user to look at.
        toast.show({ tone: "warning", ...owedCancelTexts(t, notPrinted), durationMs: 0 });
      }
    } catch (error) {
      showError(error);
      finish();
      return;
    } finally {
      confirming.current = false;
    }
    setBusy(false);
    if (then === "goOn" && index + 1 < current.parts.length) return void sendPart(index + 1);
    finish();
    if (then === "adjustOffset") latest.current.onAdjustOffset?.();
  }

  async function primary() {
    if (working.current) return;
    working.current = true;
    if (pdf) {
      setBusy(true);
      try {
        await latest.current.exportPdf();
        latest.current.onClose();
      } catch (error) {
        showError(error);
      } finally {
        setBusy(false);
        working.current = false;
      }
      return;
    }
    let parts: PrintPart[];
    try {
      parts = latest.current.parts().filter((part) => part.labels.length > 0);
    } catch (error) {
      working.current = false;
      showError(error);
      return;
    }
    if (parts.length === 0) {
      working.current = false;
      toast.show({ tone: "info", title: t("batch:print.nothing") });
      return;
    }
    run.current = { parts, jobs: parts.map(() => null), printed: 0, profile, printer: systemPrinter.enabled ? systemPrinter.selected : null };
    setPrinted(0);
    await sendPart(0);
  }

  const { AlignmentDialog } = alignmentPieces;
  const openAlignment = AlignmentDialog ? () => setAlignment({ mounted: true, open: true }) : undefined;

  const runParts = run.current?.parts ?? [];
  const partIndex = step.kind === "setup" ? 0 : step.part;
  // While the user is asked about a part, what its printer's queue says of it, looked at again and again.
  const askedJob = step.kind === "check" || step.kind === "confirm" ? (run.current?.jobs[step.part] ?? null) : null;
  const queueStates = useQueueStates(askedJob === null ? null : { job: askedJob });
  const partLabels = runParts[partIndex]?.labels ?? [];
  const counters = runCounters(runParts, partIndex);

  let title: string;
  if (step.kind === "setup") {
    if (variant === "single") title = t("batch:printDialog.titleOne");
    else if (variant === "reprint") title = t("batch:printDialog.titleReprint", { count });
    else title = t("batch:printDialog.title", { count });
  } else if (step.kind === "check") title = t("batch:printDialog.checkTitle");
  else if (step.kind === "confirm") title = t("batch:printDialog.confirmTitle", { count: partLabels.length });
  else title = t("batch:printDialog.sendingTitle");

  const body =
    step.kind === "setup" ? (
      <div className="flex flex-col gap-4">
        <FormField
          label={t("batch:printDialog.printer")}
          htmlFor="pj-printer"
          hint={pdf ? t("batch:printDialog.pdfCaption") : profileCaption(profile, t)}
        >
          <Select
            id="pj-printer"
            value={pdf ? PDF_CHOICE : printers.selected}
            disabled={busy}
            onChange={(value) => {
              if (value === PDF_CHOICE) {
                setPdf(true);
                return;
              }
              setPdf(false);
              printers.setSelected(value);
            }}
            options={[
              ...printers.profiles.map((entry) => ({ value: entry.printerName, label: profileLabel(entry.printerName, t) })),
              { value: PDF_CHOICE, label: t("batch:printDialog.pdfInstead") },
            ]}
          />
        </FormField>
        {!pdf && (
          <>
            <SystemPrinterField id="pj-system-printer" printers={systemPrinter} />
            <div data-paper-option={paper.id} className="flex min-w-0 flex-col">
              <span className="mb-1 text-xs font-medium text-fg-muted">{t(paper.label)}</span>
              <div className="rounded border border-border bg-surface-2/60 px-2 py-1.5 text-sm">{t(paper.name)}</div>
              <p className="m-0 mt-1 text-xs text-fg-subtle">{t(paper.help, paper.helpValues)}</p>
            </div>
            <p data-print-summary="" className="m-0 text-sm text-fg-muted">
              {t("print:summary", { count })}
            </p>
          </>
        )}
        {typeof options === "function" ? options({ pdf }) : options}
        {shownWarnings.length > 0 && <WarningList warnings={shownWarnings} t={t} />}
        {!pdf && printAgain !== null && (
          <div data-print-again={againConfirmed ? "confirmed" : "asked"} className="rounded-md border border-danger/35 bg-danger/8 px-3 py-2.5 text-sm">
            <Checkbox checked={againConfirmed} disabled={busy} onChange={setAgainConfirmed} label={printAgain} />
          </div>
        )}
        {!pdf && <PrintLoadingPanel count={count} printerName={profile.printerName} rotation={profile.rotation} onAlignmentTest={openAlignment} />}
      </div>
    ) : (
      <RunProgress
        step={step}
        counters={counters}
        labels={partLabels}
        printed={printed}
        sentPages={sentPages}
        queue={askedJob === null ? undefined : queueStates}
        t={t}
        onGood={(good) => setStep((current) => (current.kind === "confirm" ? { ...current, good } : current))}
      />
    );

  let footer: ReactNode = null;
  if (step.kind === "sending") {
    footer = (
      <Button data-print-cancel="" onClick={() => sending.current?.abort()}>
        {t("common:actions.cancel")}
      </Button>
    );
  } else if (step.kind === "setup") {
    const warned = shownWarnings.length > 0;
    footer = (
      <>
        <Button disabled={busy} onClick={() => latest.current.onClose()}>
          {t("common:actions.cancel")}
        </Button>
        {warnings.length > 0 && onReviewFirst && (
          <Button disabled={busy} onClick={onReviewFirst}>
            {t("batch:printDialog.reviewFirst")}
          </Button>
        )}
        <Button
          data-print-primary=""
          variant={warned && !pdf ? "danger" : "primary"}
          loading={busy}
          disabled={count === 0 || printerMissing || profileUnread || againUnconfirmed}
          onClick={() => void primary()}
        >
          {pdf ? t("batch:printDialog.savePdf") : warned ? t("batch:print.printAnyway") : t("batch:printDialog.print")}
        </Button>
      </>
    );
  } else if (step.kind === "check") {
    const index = step.part;
    footer = (
      <>
        {props.onAdjustOffset && (
          // The cheque checked for alignment came out wrong: it is not recorded, and prints again later.
          <Button disabled={busy} onClick={() => void confirmGood(index, 0, "adjustOffset")}>
            {t("batch:printDialog.adjustOffset")}
          </Button>
        )}
        <Button disabled={busy} onClick={() => void confirmGood(index, 0, "finish")}>
          {t("batch:printDialog.stop")}
        </Button>
        <Button variant="primary" loading={busy} onClick={() => void confirmGood(index, partLabels.length, "goOn")}>
          {t("batch:printDialog.looksRight", { count: counters.total - counters.through })}
        </Button>
      </>
    );
  } else if (step.kind === "confirm") {
    const index = step.part;
    if (partLabels.length <= 1) {
      footer = (
        <>
          <Button disabled={busy} onClick={() => void confirmGood(index, 0, "finish")}>
            {t("batch:printDialog.no")}
          </Button>
          <Button variant="primary" loading={busy} onClick={() => void confirmGood(index, partLabels.length, "finish")}>
            {t("batch:printDialog.yesOne")}
          </Button>
        </>
      );
    } else if (!step.partial) {
      footer = (
        <>
          <Button disabled={busy} onClick={() => void confirmGood(index, 0, "finish")}>
            {t("batch:printDialog.none")}
          </Button>
          <Button disabled={busy} onClick={() => setStep({ ...step, partial: true })}>
            {t("batch:printDialog.someFailed")}
          </Button>
          <Button variant="primary" loading={busy} onClick={() => void confirmGood(index, partLabels.length, "finish")}>
            {t("batch:printDialog.yesAll", { count: partLabels.length })}
          </Button>
        </>
      );
    } else {
      footer = (
        <>
          <Button disabled={busy} onClick={() => setStep({ ...step, partial: false })}>
            {t("common:actions.back")}
          </Button>
          <Button variant="primary" loading={busy} disabled={step.good === ""} onClick={() => void confirmGood(index, Number(step.good), "finish")}>
            {t("batch:printDialog.savePartial")}
          </Button>
        </>
      );
    }
  }

  const dismissible = step.kind === "setup" && !busy;
  return (
    <>
      <Modal
        open={open && !alignment.open}
        title={title}
        size="md"
        dismissible={dismissible}
        onClose={() => {
          if (dismissible) latest.current.onClose();
        }}
        footer={footer}
      >
        <div data-print-dialog={step.kind}>{body}</div>
      </Modal>
      {AlignmentDialog && alignment.mounted && (
        <AlignmentDialog
          open={open && alignment.open}
          onClose={() => setAlignment((current) => ({ ...current, open: false }))}
          templateId={templateId}
          printerName={profile.printerName}
        />
      )}
    </>
  );
}

function WarningList({ warnings, t }: { warnings: readonly string[]; t: Translate }) {
  const more = warnings.length - WARNINGS_SHOWN;
  return (
    <section data-print-warnings={warnings.length} className="rounded-md border border-warning/35 bg-warning/9 px-3 py-2.5 text-sm">
      <h3 className="m-0 mb-1 text-sm font-semibold">{t("batch:printDialog.warningsTitle", { count: warnings.length })}</h3>
      <ul className="m-0 flex list-disc flex-col gap-0.5 ps-5">
        {warnings.slice(0, WARNINGS_SHOWN).map((warning, i) => (
          <li key={i} className="break-words">
            <span dir="auto">{warning}</span>
          </li>
        ))}
      </ul>
      {more > 0 && (
        <p data-more-warnings={more} className="m-0 mt-1 text-fg-muted">
          {t("batch:printDialog.moreWarnings", { count: more })}
        </p>
      )}
    </section>
  );
}

/** A state that can still put cheques on paper asks for the user's care; the others only inform. */
function queueTone(state: QueueState | "checking"): "warning" | "info" | "neutral" {
  if (state === "paused" || state === "printing" || state === "unanswered" || state === "elsewhere") return "warning";
  return state === "checking" ? "neutral" : "info";
}

interface RunProgressProps {
  step: Exclude<PrintStep, { kind: "setup" }>;
  counters: ReturnType<typeof runCounters>;
  labels: readonly string[];
  printed: number;
  /** Pages of the current part the host has taken, while it is sent. */
  sentPages: number;
  /** What the printer's queue says of the part asked about (null until it answers); absent: no queue to ask. */
  queue?: readonly QueueState[] | null;
  t: Translate;
  onGood(good: string): void;
}

function RunProgress({ step, counters, labels, printed, sentPages, queue, t, onGood }: RunProgressProps) {
  const sending = step.kind === "sending";
  const { total, before, through } = counters;
  const done = sending ? before + Math.min(sentPages, labels.length) : through;
  const lastGoodOptions = [
    { value: "0", label: t("batch:printDialog.noneRight") },
    ...labels.slice(0, -1).map((label, i) => ({ value: String(i + 1), label })),
  ];
  const queueState = queue === undefined ? null : queue === null ? "checking" : shownQueueState(queue);
  // A server that did not confirm the release and does not answer now is said once: the notice already tells it.
  const releaseUnconfirmed = step.kind === "confirm" && step.releaseUnconfirmed === true;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-col items-center gap-1 py-2 text-center">
        <div data-print-counter="" dir="ltr" className="font-mono text-4xl font-semibold tabular-nums">
          {counterText(counters, labels.length, sending)}
        </div>
        <p className="m-0 text-sm text-fg-muted">{t(sending ? "batch:printDialog.sending" : "batch:printDialog.sent", { count: labels.length })}</p>
        {labels.length === 1 && (
          <p data-print-label="" dir="auto" className="m-0 text-sm font-medium break-words">
            {labels[0]}
          </p>
        )}
      </div>
      <ProgressBar value={total === 0 ? 0 : done / total} />
      {releaseUnconfirmed && (
        <div data-release-unconfirmed="">
          <NoticeBanner
            placement="inline"
            tone="warning"
            role="status"
            title={t("print:releaseUnconfirmed.title", { count: labels.length })}
            body={t("print:releaseUnconfirmed.body", { count: labels.length })}
          />
        </div>
      )}
      {queueState !== null && !(releaseUnconfirmed && queueState === "unanswered") && (
        <div data-queue-now={queueState}>
          <NoticeBanner placement="inline" compact tone={queueTone(queueState)} role="status" title={t(`print:queueNow.${queueState}`)} />
        </div>
      )}
      {step.kind === "check" && (
        <NoticeBanner placement="inline" tone="info" title={t("batch:printDialog.checkFirst")} body={t("batch:printDialog.checkFirstBody")} />
      )}
      {step.kind === "confirm" && (
        <p className="m-0 text-sm">{t(labels.length > 1 ? "batch:printDialog.confirmBody" : "batch:printDialog.confirmOneBody")}</p>
      )}
      {step.kind === "confirm" && step.partial && (
        <FormField label={t("batch:printDialog.lastGood")} hint={t("batch:printDialog.lastGoodHint")} htmlFor="pj-good">
          <Select id="pj-good" value={step.good} onChange={onGood} placeholder={t("batch:printDialog.lastGoodPlaceholder")} options={lastGoodOptions} />
        </FormField>
      )}
      {printed > 0 && !sending && <NoticeBanner placement="inline" tone="success" compact title={t("batch:printDialog.soFar", { count: printed })} />}
    </div>
  );
}
