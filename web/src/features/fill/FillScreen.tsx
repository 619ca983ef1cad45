/**
 * One cheque typed by hand: the template, the payee, the date, the amount and any further typed
 * fields, with a live preview drawn exactly as it prints. Printing writes a draft that becomes
 * "printed" only when the user says it came out right; a saved PDF records "exported_pdf".
 */
import { FileDown, LayoutTemplate, Printer, Ruler } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router-dom";
import { assetUrl } from "@/app/data/assetStore";
import { usePendingEditFlusher } from "@/app/data/pendingEdits";
import { getServices } from "@/app/data/services";
import { missingImageLabels, safeFileName } from "@/app/files";
import { chequeCurrency, emptyChequeValues, hasAmountToPrint, snapshotOf, type ChequeValues } from "@/app/model/cheque";
import { compareIso, formatTimeDayText, todayIso } from "@/app/model/dates";
import { labelIn } from "@/app/model/fields";
import { canSwitchLanguage, prepareTemplateForRun, printedLanguage, resolveRunLanguage, type RunLanguage } from "@/app/model/language";
import { exportChequesPdf, pdfNotRecordedTexts, printErrorText, profileCaption, profileLabel, savePdfThenRecord, usePrinterProfiles, usePrintRequest } from "@/app/print";
import { useChequeRender, useWordsSettings } from "@/app/render";
import { touchPayee, touchPayees, useRunTemplates } from "@/app/run";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { Button, EmptyState, IconButton, PageHeader, Spinner, useToast } from "@/app/ui";
import { AlignmentDialog } from "@/features/alignment";
import { PrintDialog } from "@/features/print";
import { freshAmountEntry, keepOwnWords, takePendingAmount, typeAmount, writeWords, type AmountEntry } from "./amountEntry";
import { createChequeDraft, type FillCheque } from "./chequeDraft";
import { useDraftRoadsOut } from "./draftRoadsOut";
import { FillForm } from "./FillForm";
import { FillPreview } from "./FillPreview";
import { chequeLabel, fillJob, wordsFields } from "./job";
import { fillWarnings } from "./warnings";
import { effectiveLanguage } from "@/app/i18n/languages";

const FORM_WIDTH = { compact: "18.5rem", regular: "22rem", wide: "24rem" } as const;

const freshValues = (): ChequeValues => ({ ...emptyChequeValues(), date: todayIso() });

const keepEntriesInMemory = (): void => {};

/** Cheques like the one typed: printed, or sent to a printer and never answered for (since when). */
interface Duplicates {
  printed: boolean;
  sentAt: string | null;
}

const NO_DUPLICATES: Duplicates = { printed: false, sentAt: null };

export function FillScreen() {
  const { templateId } = useParams();
  const navigate = useNavigate();
  const { t, i18n } = useTranslation(["fill", "common", "transfer", "alignment"]);
  const lang: "en" | "ar" = effectiveLanguage(i18n.language);
  const toast = useToast();
  const sizeClass = useWindowWidthClass();
  const settings = useWordsSettings();
  const printers = usePrinterProfiles();

  const templates = useRunTemplates("fill");
  const [entry, setEntry] = useState<AmountEntry>(() => freshAmountEntry(freshValues()));
  const [amountText, setAmountText] = useState("");
  const [showScan, setShowScan] = useState(true);
  const [scanUrl, setScanUrl] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [printOpen, setPrintOpen] = useState(false);
  const [alignmentOpen, setAlignmentOpen] = useState(false);
  const [duplicate, setDuplicate] = useState<Duplicates>(NO_DUPLICATES);
  const [duplicateCheck, setDuplicateCheck] = useState(0);
  const [runLanguage, setRunLanguage] = useState<RunLanguage>("template");
  const { values, pendingAmount } = entry;

  const draft = useMemo(
    () =>
      createChequeDraft({
        cheques: getServices().repos.cheques,
        touchPayees: (names) => touchPayees(names),
        nowIso: () => new Date().toISOString(),
        onPrinted: () => setDuplicateCheck((n) => n + 1),
      }),
    [],
  );
  // What is typed lives only in this screen's state, and its draft is written by the print dialog:
  // before the database closes for an update there is nothing further to save.
  usePendingEditFlusher(keepEntriesInMemory);

  useDraftRoadsOut(draft);

  // A draft left behind goes when the screen shows another template or is left.
  useEffect(
    () => () => {
      void draft.drop();
    },
    [templateId, draft],
  );

  const template = templates?.find((candidate) => candidate.id === templateId) ?? null;
  const effectiveRun = template ? resolveRunLanguage(template, runLanguage, values.payee, lang) : "template";
  const prepared = useMemo(() => (template ? prepareTemplateForRun(template, effectiveRun) : null), [template, effectiveRun]);
  const language = prepared ? printedLanguage(prepared.fields) : "en";
  const currency = prepared ? chequeCurrency(prepared.fields, settings) : settings.defaultCurrency;
  const snapshot = useMemo(() => (prepared ? snapshotOf(prepared) : null), [prepared]);
  const render = useChequeRender(snapshot, values);
  const overflowLabels = useMemo(() => {
    if (!render || !prepared) return [];
    const byId = new Map(prepared.fields.map((field) => [field.id, field]));
    return render.fields.filter((field) => field.overflow).map((field) => labelIn(byId.get(field.fieldId)?.label ?? { en: field.fieldId, ar: "" }, lang));
  }, [render, prepared, lang]);
  const overflow = overflowLabels.length > 0;

  useEffect(() => {
    const id = template?.backgroundAssetId ?? null;
    setScanUrl(null);
    if (id === null) return;
    let live = true;
    void assetUrl(id)
      .catch(() => null)
      .then((url) => live && setScanUrl(url));
    return () => {
      live = false;
    };
  }, [template?.backgroundAssetId]);

  const payee = values.payee.trim();
  useEffect(() => {
    if (payee === "" || values.amount === "" || values.date === "") {
      setDuplicate(NO_DUPLICATES);
      return;
    }
    let live = true;
    const { cheques } = getServices().repos;
    Promise.all([cheques.findPrintedDuplicates(payee, values.amount, values.date), cheques.findSentDuplicates(payee, values.amount, values.date)]).then(
      ([printed, sent]) => {
        // This screen's own draft is not a cheque like it: it is this cheque.
        const other = sent.find((found) => found.id !== draft.current());
        if (live) setDuplicate({ printed: printed.length > 0, sentAt: other?.sentAt ?? null });
      },
      (error: unknown) => console.warn("fill: could not look for printed duplicates", error),
    );
    return () => {
      live = false;
    };
  }, [payee, values.amount, values.date, duplicateCheck, draft]);

  const today = todayIso();
  const missingImages = template ? missingImageLabels(template, lang) : "";
  // Written as every other date of the screens, and read left to right inside an Arabic sentence.
  const sentDuplicate = duplicate.sentAt === null ? null : `\u2066${formatTimeDayText(duplicate.sentAt)}\u2069`;
  const warnings = template
    ? fillWarnings({ template, values, missingImageLabels: missingImages, lang, today, duplicate: duplicate.printed, sentDuplicate }).map((warning) =>
        t(warning.key, warning.params),
      )
    : [];
  const printAgain = duplicate.printed || duplicate.sentAt !== null ? t("batch:printDialog.printAgain", { count: 1 }) : null;

  // The dialog reads the cheque when it prepares the part, so what prints is what is on screen then.
  const current = useRef<FillCheque | null>(null);
  current.current = template && snapshot ? { job: fillJob(snapshot, values, settings), templateId: template.id, language } : null;

  const chooseTemplate = (id: string) => {
    void draft.drop();
    navigate(`/fill/${id}`, { replace: true });
  };

  const newCheque = () => {
    void draft.drop();
    setEntry(freshAmountEntry(freshValues()));
    setAmountText("");
  };

  const onAmountText = (text: string) => {
    setAmountText(text);
    setEntry((before) => typeAmount(before, text, prepared ? wordsFields(prepared.fields).map((field) => field.id) : []));
  };

  const addPayee = (name: string) => {
    setEntry((before) => ({ ...before, values: { ...before.values, payee: name } }));
    touchPayee(name).catch((error: unknown) => toast.show({ tone: "danger", title: t("payeeNotSaved"), body: printErrorText(t, error) }));
  };

  const exportPdf = useCallback(async () => {
    const cheque = current.current;
    // The buttons that lead here are off without an amount; the check stands on this road too.
    if (!cheque || !template || !hasAmountToPrint(cheque.job.values.amount)) return;
    setBusy(true);
    try {
      const { job } = cheque;
      const fileName = safeFileName(`${template.name} ${job.values.payee} ${job.values.date}`.trim()) + ".pdf";
      const outcome = await savePdfThenRecord(
        () => exportChequesPdf([job], fileName),
        (path) => draft.recordExport(cheque, path),
      );
      if (outcome.kind === "saved") toast.show({ tone: "success", title: t("pdfSaved") });
      else if (outcome.kind === "notRecorded") {
        console.error("fill: the saved PDF could not be recorded", outcome.error);
        toast.show({ tone: "warning", ...pdfNotRecordedTexts(t, outcome.path, outcome.error), durationMs: 0 });
      }
    } catch (error) {
      toast.show({ tone: "danger", title: t("common:errors.generic"), body: printErrorText(t, error) });
    } finally {
      setBusy(false);
    }
  }, [draft, template, toast, t]);

  // A cheque goes to paper or to a PDF only with texts that fit and an amount above zero.
  const amountBlocked = !hasAmountToPrint(values.amount);
  const canPrint = render !== null && !overflow && !amountBlocked;
  usePrintRequest(() => setPrintOpen(true), canPrint && !printOpen);

  if (templates === null) {
    return (
      <div className="flex h-full items-center justify-center gap-2 text-sm text-fg-subtle" data-fill-loading="">
        <Spinner size="sm" />
        {t("common:state.loading")}
      </div>
    );
  }
  if (templates.length === 0) {
    return (
      <div className="flex min-w-0 flex-col gap-5 px-6 py-5" data-fill-screen="empty">
        <PageHeader title={t("title")} subtitle={t("subtitle")} />
        <EmptyState
          icon={LayoutTemplate}
          ornament
          title={t("noTemplates")}
          body={t("noTemplatesBody")}
          action={
            <Button variant="primary" onClick={() => navigate("/")}>
              {t("goToTemplates")}
            </Button>
          }
        />
      </div>
    );
  }

  const compact = sizeClass === "compact";
  const profile = printers.profile;
  const actions = template && (
    <>
      <Button variant="secondary" onClick={newCheque}>
        {t("newCheque")}
      </Button>
      {compact ? (
        <>
          <IconButton icon={Ruler} label={t("alignment:alignment.open")} onClick={() => setAlignmentOpen(true)} />
          <IconButton icon={FileDown} label={t("exportPdf")} disabled={busy || !canPrint} onClick={() => void exportPdf()} />
        </>
      ) : (
        <>
          <Button variant="secondary" icon={Ruler} onClick={() => setAlignmentOpen(true)}>
            {t("alignment:alignment.open")}
          </Button>
          <Button variant="secondary" icon={FileDown} loading={busy} disabled={busy || !canPrint} onClick={() => void exportPdf()}>
            {t("exportPdf")}
          </Button>
        </>
      )}
      <Button variant="primary" icon={Printer} disabled={!canPrint} data-tour="print" onClick={() => setPrintOpen(true)}>
        {t("print")}
      </Button>
    </>
  );

  return (
    <div className="flex min-w-0 flex-col gap-5 px-6 py-5" data-fill-screen="">
      <PageHeader title={t("title")} subtitle={t("subtitle")} actions={actions} />
      <div className="grid min-w-0 items-start gap-6" style={{ gridTemplateColumns: `${FORM_WIDTH[sizeClass]} minmax(0, 1fr)` }}>
        <FillForm
          templates={templates}
          template={template}
          prepared={prepared}
          onChooseTemplate={chooseTemplate}
          values={values}
          onValues={(next) => setEntry((before) => ({ ...before, values: next }))}
          amountText={amountText}
          onAmountText={onAmountText}
          pendingAmount={pendingAmount}
          onUseNewAmount={() => setEntry(takePendingAmount)}
          onKeepOwnWords={() => setEntry(keepOwnWords)}
          onWords={(fieldId, text) => setEntry((before) => writeWords(before, fieldId, text))}
          onAddPayee={addPayee}
          currency={currency}
          settings={settings}
          pastDate={values.date !== "" && compareIso(values.date, today) < 0}
          lang={lang}
        />
        {template && (
          <FillPreview
            render={render}
            runLanguage={runLanguage}
            onRunLanguage={setRunLanguage}
            templateLanguages={template.languages}
            followsPayee={canSwitchLanguage(template) ? effectiveRun : null}
            showScan={showScan}
            onShowScan={setShowScan}
            scanUrl={scanUrl}
            overflowLabels={overflowLabels}
            amountBlocked={amountBlocked && amountText.trim() !== ""}
            missingImages={missingImages}
            printerCaption={t("printerCaption", { printer: `${profileLabel(profile.printerName, t)} · ${profileCaption(profile, t)}` })}
            warnings={warnings}
          />
        )}
      </div>
      {template && snapshot && (
        <PrintDialog
          open={printOpen}
          onClose={() => setPrintOpen(false)}
          count={1}
          variant="single"
          templateId={template.id}
          sizes={[{ widthMm: template.widthMm, heightMm: template.heightMm }]}
          printers={printers}
          warnings={warnings}
          printAgain={printAgain}
          parts={() => [draft.printPart(chequeLabel(values), () => current.current as FillCheque)]}
          exportPdf={exportPdf}
          onFinished={(printed) => {
            if (printed >= 1) toast.show({ tone: "success", title: t("markedPrinted") });
          }}
        />
      )}
      {template && <AlignmentDialog open={alignmentOpen} onClose={() => setAlignmentOpen(false)} templateId={template.id} printerName={profile.printerName} />}
    </div>
  );
}
