/**
 * The alignment test: print a test page on plain paper fed like a cheque, say which face the printer
 * used, compare the sheet with a real cheque, and save the correction for one printer profile and
 * one template. Nothing is stored until a test prints, the face is answered or Save is pressed.
 */
import { CircleCheck } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { PrintAdjustment } from "../../app/data/repos/printAdjustments";
import type { PrinterFace } from "../../app/data/repos/printerSetup";
import { getServices } from "../../app/data/services";
import { effectiveLanguage } from "../../app/i18n/languages";
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot } from "../../app/model/cheque";
import type { Template } from "../../app/model/template";
import {
  adjustmentLimits,
  neutralAdjustment,
  PrintCancelledError,
  printService,
  profileLabel,
  recordCorrectionsSaved,
  recordPrinterFace,
  recordTestPrinted,
  SystemPrinterField,
  usePrinterProfiles,
  usePrinterSetup,
  useSystemPrinter,
} from "../../app/print";
import { useChequeRender } from "../../app/render";
import { Button, FormField, Modal, Select, Stepper, useToast } from "../../app/ui";
import { AdjustControls, AdjustmentSummary } from "./AdjustControls";
import {
  candidateAdjustment,
  candidateIsValid,
  noRulers,
  testPageDate,
  testPageFieldName,
  visibleSteps,
  type AlignmentStep,
  type MeasuredRulers,
} from "./alignmentModel";
import { AlignmentPreview } from "./AlignmentPreview";
import { ChequeFeedingGuide } from "./ChequeFeedingGuide";
import { buildAlignmentTestPage } from "./testPage";
import { errorText } from "@/app/model/errorText";

export interface AlignmentDialogProps {
  open: boolean;
  onClose(): void;
  templateId?: string;
  printerName?: string;
}

const EMPTY_VALUES = emptyChequeValues();

/** A value inside a translated sentence keeps its own direction (first strong isolate … pop). */
const isolate = (text: string) => `\u2068${text}\u2069`;

/** The templates, read again each time the dialog opens. */
function useTemplates(open: boolean): Template[] | null {
  const [templates, setTemplates] = useState<Template[] | null>(null);
  useEffect(() => {
    if (!open) return;
    let current = true;
    getServices()
      .repos.templates.list()
      .then(
        (list) => current && setTemplates(list),
        (error: unknown) => {
          console.warn("alignment: the templates could not be read", error);
          if (current) setTemplates([]);
        },
      );
    return () => {
      current = false;
    };
  }, [open]);
  return templates;
}

interface LoadedAdjustment {
  key: string;
  adjustment: PrintAdjustment;
}

export function AlignmentDialog({ open, onClose, templateId, printerName }: AlignmentDialogProps) {
  const { t, i18n } = useTranslation(["alignment", "common", "editor", "print"]);
  const lang = effectiveLanguage(i18n.language);
  const toast = useToast();
  const printers = usePrinterProfiles();
  const { profile, profiles, setSelected, reload: reloadProfiles } = printers;
  const profileName = profile.printerName;
  const templates = useTemplates(open);

  const [step, setStep] = useState<AlignmentStep>("print");
  const [rulers, setRulers] = useState<MeasuredRulers>(noRulers);
  const [chosenTemplate, setChosenTemplate] = useState<string | null>(null);
  const [working, setWorking] = useState<LoadedAdjustment | null>(null);
  const [askFace, setAskFace] = useState(false);
  const [busy, setBusy] = useState<"printing" | "saving" | "face" | null>(null);
  // The template chosen in an earlier opening, kept while the dialog stays mounted.
  const chosenBefore = useRef<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setStep("print");
    setRulers(noRulers);
    void reloadProfiles();
    if (printerName !== undefined) setSelected(printerName);
  }, [open, printerName, reloadProfiles, setSelected]);

  useEffect(() => {
    if (!open || templates === null) return;
    const exists = (id: string | null | undefined) => (id ? templates.some((template) => template.id === id) : false);
    if (templateId !== undefined) setChosenTemplate(templateId);
    else if (exists(chosenBefore.current)) setChosenTemplate(chosenBefore.current);
    else setChosenTemplate(templates[0]?.id ?? null);
  }, [open, templates, templateId]);

  const template = templates?.find((candidate) => candidate.id === chosenTemplate) ?? null;
  const adjustmentKey = template ? `${profileName}\u0000${template.id}` : null;

  useEffect(() => {
    if (!open || adjustmentKey === null || template === null) return;
    let current = true;
    getServices()
      .repos.printAdjustments.get(profileName, template.id)
      .then(
        (stored) => current && setWorking({ key: adjustmentKey, adjustment: stored ?? { ...neutralAdjustment } }),
        (error: unknown) => {
          console.warn("alignment: the saved correction could not be read", error);
          if (current) setWorking({ key: adjustmentKey, adjustment: { ...neutralAdjustment } });
        },
      );
    return () => {
      current = false;
    };
    // The key names the profile and the template: their other changes do not change the stored correction.
  }, [open, adjustmentKey]);

  const workingAdjustment = working !== null && working.key === adjustmentKey ? working.adjustment : null;
  const candidate = workingAdjustment ? candidateAdjustment(workingAdjustment, rulers) : null;
  const candidateValid = candidate !== null && candidateIsValid(candidate);

  const setup = usePrinterSetup(open ? profileName : null);
  const faceUnknown = setup !== null && setup.face === null;
  useEffect(() => {
    if (step === "print") setAskFace(faceUnknown);
  }, [step, faceUnknown]);

  const systemPrinter = useSystemPrinter(open, profileName);
  // Until the stored profiles are read the profile is a stand-in without the printer's corrections.
  const noPrinterYet = (systemPrinter.enabled && systemPrinter.selected === null) || !printers.loaded;

  const label = profileLabel(profileName, t);
  const date = useMemo(() => testPageDate(), [template, profileName, lang]);
  const snapshot: ChequeSnapshot | null = useMemo(() => {
    if (template === null) return null;
    const letters = t("editor:canvas.zoneLetters");
    return buildAlignmentTestPage(template, {
      fieldName: (field, zoneIndex) => testPageFieldName(field, zoneIndex, lang, letters),
      cm: t("alignment.cm"),
      title: t("alignment.pageTitle", { template: template.name, profile: label, date }),
      instructions: t("alignment.pageInstructions"),
    });
  }, [template, label, date, lang, t]);
  const render = useChequeRender(snapshot, EMPTY_VALUES);

  const printing = busy === "printing";

  async function printTest(adjustment: PrintAdjustment) {
    if (snapshot === null || template === null || adjustmentKey === null) return;
    const key = adjustmentKey;
    setBusy("printing");
    const job: ChequeJob = { snapshot, values: EMPTY_VALUES };
    try {
      await printService.print([job], profile, {
        alignmentTest: true,
        adjustments: { [template.id]: adjustment },
        printer: systemPrinter.selected,
      });
    } catch (error) {
      if (error instanceof PrintCancelledError) toast.show({ tone: "info", title: t("print:cancelled") });
      else toast.show({ tone: "danger", title: t("alignment.printFailed", { message: errorText(error) }), durationMs: 0 });
      setBusy(null);
      return;
    }
    // The sheet now out was printed with this correction, and the rulers are measured next on it:
    // it is the working correction from here on, and lengths measured on the last sheet are void.
    if (adjustment !== workingAdjustment) {
      setWorking((current) => (current?.key === key ? { key, adjustment } : current));
      setRulers(noRulers);
    }
    try {
      await recordTestPrinted(profileName);
    } catch (error) {
      console.warn("alignment: the test print could not be recorded", error);
    }
    setBusy(null);
    if (step === "print") setStep(askFace ? "face" : "hold");
  }

  async function save() {
    if (candidate === null || !candidateValid || template === null || adjustmentKey === null) return;
    setBusy("saving");
    try {
      await getServices().repos.printAdjustments.save(profileName, template.id, candidate);
    } catch (error) {
      toast.show({ tone: "danger", title: t("alignment.saveFailed", { message: errorText(error) }) });
      setBusy(null);
      return;
    }
    try {
      await recordCorrectionsSaved(profileName);
    } catch (error) {
      console.warn("alignment: the saved correction could not be recorded", error);
    }
    setWorking({ key: adjustmentKey, adjustment: candidate });
    setRulers(noRulers);
    setBusy(null);
    setStep("save");
  }

  async function answerFace(face: PrinterFace) {
    setBusy("face");
    try {
      await recordPrinterFace(profileName, face);
    } catch (error) {
      toast.show({ tone: "danger", title: t("face.saveFailed", { message: errorText(error) }) });
    }
    setBusy(null);
    setStep("hold");
  }

  const chooseTemplate = (id: string) => {
    chosenBefore.current = id;
    setChosenTemplate(id);
  };

  const steps = visibleSteps(askFace);
  const stepIndex = Math.max(0, steps.indexOf(step));
  const stepLabel = (id: AlignmentStep) => (id === "face" ? t("face.step") : t(`alignment.steps.${id}`));

  const preview = (adjustment: PrintAdjustment | null) =>
    template !== null && render !== null && adjustment !== null ? (
      <AlignmentPreview template={template} render={render} adjustment={adjustment} />
    ) : null;

  let body: ReactNode;
  let footer: ReactNode;
  const back = (to: AlignmentStep) => (
    <Button variant="secondary" onClick={() => setStep(to)} disabled={busy !== null}>
      {t("alignment.back")}
    </Button>
  );

  if (step === "print") {
    const guideNotes = (
      <>
        <p className="m-0 text-sm text-fg-muted">{t("alignment.paperNote")}</p>
        {askFace && <p className="m-0 text-sm text-fg-muted" data-mark-tip="">{t("feeding.markTip")}</p>}
      </>
    );
    body = (
      <div className="flex flex-col gap-4">
        <p className="m-0 text-sm text-fg-muted">{t("alignment.lead")}</p>
        <div className="grid grid-cols-2 gap-3">
          <FormField label={t("alignment.printer")} htmlFor="align-printer">
            <Select
              id="align-printer"
              value={profileName}
              onChange={setSelected}
              options={profiles.map((candidateProfile) => ({ value: candidateProfile.printerName, label: profileLabel(candidateProfile.printerName, t) }))}
            />
          </FormField>
          <FormField label={t("alignment.template")} htmlFor="align-template" hint={templates !== null && templates.length === 0 ? t("alignment.noTemplates") : undefined}>
            <Select
              id="align-template"
              value={template?.id ?? ""}
              onChange={chooseTemplate}
              placeholder={t("alignment.chooseTemplate")}
              options={(templates ?? []).map((candidateTemplate) => ({ value: candidateTemplate.id, label: candidateTemplate.name }))}
            />
          </FormField>
          <SystemPrinterField id="align-system-printer" printers={systemPrinter} />
        </div>
        <div className="grid grid-cols-[minmax(0,14rem)_minmax(0,1fr)] items-start gap-4">
          {profile.rotation === 0 ? (
            <div className="flex flex-col gap-2" data-feeding-guide="insert">
              <ChequeFeedingGuide variant="insert" lang={lang} caption={t("feeding.caption")} />
              {guideNotes}
            </div>
          ) : (
            <div className="flex flex-col gap-2" data-feeding-guide="turned">
              <p className="m-0 text-sm text-fg">{t("feeding.caption")}</p>
              {guideNotes}
            </div>
          )}
          {preview(workingAdjustment)}
        </div>
      </div>
    );
    footer = (
      <>
        <Button variant="secondary" onClick={onClose} disabled={printing}>
          {t("alignment.cancel")}
        </Button>
        <Button
          variant="primary"
          loading={printing}
          disabled={template === null || workingAdjustment === null || noPrinterYet || busy !== null}
          onClick={() => workingAdjustment && void printTest(workingAdjustment)}
        >
          {t("alignment.print")}
        </Button>
      </>
    );
  } else if (step === "face") {
    body = (
      <div className="flex flex-col gap-4" data-face-question="">
        <div>
          <h3 className="m-0 text-base font-semibold">{t("face.title")}</h3>
          <p className="m-0 mt-1 text-sm text-fg-muted">{t("face.lead")}</p>
        </div>
        <div className="grid grid-cols-2 gap-3">
          {(["up", "down"] as const).map((face) => (
            <div key={face} className="flex flex-col gap-2 rounded-lg border border-border p-3" data-face-choice={face}>
              <ChequeFeedingGuide variant={face === "up" ? "faceUp" : "faceDown"} lang={lang} />
              <Button variant="secondary" onClick={() => void answerFace(face)} disabled={busy !== null}>
                {t(face === "up" ? "face.up" : "face.down")}
              </Button>
            </div>
          ))}
        </div>
        <p className="m-0 text-sm text-fg-muted">{t("face.remember", { profile: isolate(label) })}</p>
      </div>
    );
    footer = (
      <>
        {back("print")}
        <Button variant="secondary" onClick={() => setStep("hold")} disabled={busy !== null}>
          {t("face.skip")}
        </Button>
      </>
    );
  } else if (step === "hold") {
    body = (
      <div className="flex flex-col gap-4">
        <ol className="m-0 flex list-decimal flex-col gap-1.5 ps-5 text-sm">
          <li>{t("alignment.hold1")}</li>
          <li>{t("alignment.hold2")}</li>
          <li>{t("alignment.hold3", { ruler: 10 })}</li>
          <li>{t("alignment.hold4")}</li>
        </ol>
        {preview(workingAdjustment)}
      </div>
    );
    footer = (
      <>
        {back(askFace ? "face" : "print")}
        <Button variant="primary" onClick={() => setStep("adjust")}>
          {t("alignment.next")}
        </Button>
      </>
    );
  } else if (step === "adjust") {
    body = (
      <div className="flex flex-col gap-4">
        {workingAdjustment && (
          <AdjustControls
            working={workingAdjustment}
            onWorkingChange={(adjustment) => adjustmentKey && setWorking({ key: adjustmentKey, adjustment })}
            rulers={rulers}
            onRulersChange={setRulers}
          />
        )}
        <div className="grid grid-cols-[minmax(0,14rem)_minmax(0,1fr)] items-start gap-4">
          <div className="flex flex-col gap-2">
            {candidate && <AdjustmentSummary adjustment={candidate} />}
            {candidate && !candidateValid && (
              <p className="m-0 text-sm text-danger" role="alert" data-out-of-range="">
                {t("alignment.outOfRange", { move: adjustmentLimits.moveMm, min: adjustmentLimits.scaleMin, max: adjustmentLimits.scaleMax })}
              </p>
            )}
          </div>
          {preview(candidate)}
        </div>
      </div>
    );
    footer = (
      <>
        {back("hold")}
        <Button
          variant="secondary"
          loading={printing}
          disabled={!candidateValid || noPrinterYet || template === null || (busy !== null && !printing)}
          onClick={() => candidate && void printTest(candidate)}
        >
          {t("alignment.printAgain")}
        </Button>
        <Button variant="primary" loading={busy === "saving"} disabled={!candidateValid || busy !== null} onClick={() => void save()}>
          {t("alignment.save")}
        </Button>
      </>
    );
  } else {
    body = (
      <div className="flex flex-col gap-4">
        <div className="flex items-start gap-3">
          <CircleCheck className="size-8 shrink-0 text-success" aria-hidden="true" data-success-mark="" />
          <div>
            <p className="m-0 text-base font-semibold">
              {t("alignment.saved", { profile: isolate(label), template: isolate(template?.name ?? "") })}
            </p>
            <p className="m-0 mt-1 text-sm text-fg-muted">{t("alignment.savedBody")}</p>
          </div>
        </div>
        <div className="grid grid-cols-[minmax(0,14rem)_minmax(0,1fr)] items-start gap-4">
          {workingAdjustment && <AdjustmentSummary adjustment={workingAdjustment} />}
          {preview(workingAdjustment)}
        </div>
      </div>
    );
    footer = (
      <Button variant="primary" onClick={onClose}>
        {t("alignment.done")}
      </Button>
    );
  }

  return (
    <Modal open={open} onClose={onClose} title={t("alignment.title")} size="lg" dismissible={!printing} footer={footer}>
      <div className="flex flex-col gap-4">
        <Stepper
          steps={steps.map((id) => ({ id, label: stepLabel(id) }))}
          current={stepIndex}
          ariaLabel={t("alignment.stepsLabel")}
          onStepClick={busy === null ? (index) => setStep(steps[index] ?? "print") : undefined}
        />
        <div data-alignment-step={step}>{body}</div>
      </div>
    </Modal>
  );
}
