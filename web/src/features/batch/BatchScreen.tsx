/**
 * Many cheques at once: a source (a spreadsheet, pasted rows or an instalment plan), its columns or
 * plan, a review of every cheque, and printing in parts. The wizard's state lives in the batch
 * store, so leaving the screen and coming back resumes where the user stopped.
 */
import { LayoutTemplate } from "lucide-react";
import { motion, PresenceContext, useReducedMotionConfig } from "framer-motion";
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useSearchParams } from "react-router-dom";
import { textDirection } from "@/app/i18n/languages";
import { useFontsReady } from "@/app/render";
import { useRunTemplates } from "@/app/run";
import { motionTransition, useMotionTokens } from "@/app/theme";
import { Button, EmptyState, PageHeader, Spinner, Stepper } from "@/app/ui";
import { BatchMappingStep } from "./BatchMappingStep";
import { BatchPlanStep } from "./BatchPlanStep";
import { BatchReviewStep } from "./BatchReviewStep";
import { BatchSourceStep } from "./BatchSourceStep";
import { BatchHeaderSlot, BatchStepHeader } from "./BatchStepHeader";
import { batchStore, type BatchStep } from "./batchStore";

/** How far a step slides in from the side it comes from. */
const STEP_SLIDE_PX = 12;

export function BatchScreen() {
  const { t, i18n } = useTranslation(["batch", "common"]);
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const templates = useRunTemplates("batch");
  const step = batchStore((state) => state.step);
  const sourceKind = batchStore((state) => state.sourceKind);
  const storeTemplateId = batchStore((state) => state.templateId);
  const allPrinted = batchStore((state) => state.rows.length > 0 && state.rows.every((row) => row.status === "printed"));
  // The review finds the rows whose text does not fit with the print fonts: loaded from the start,
  // they are in by then, and a sheet of 200,000 rows is checked once rather than before and after.
  useFontsReady();

  const queryTemplateId = params.get("template");
  const templateId = queryTemplateId ?? storeTemplateId;
  useEffect(() => {
    if (templateId !== null && templateId !== batchStore.getState().templateId) void batchStore.getState().resetForTemplate(templateId);
  }, [templateId]);

  const template = templates?.find((candidate) => candidate.id === templateId) ?? null;

  const chooseTemplate = (id: string) => {
    if (id === batchStore.getState().templateId) return;
    void batchStore.getState().resetForTemplate(id);
    const next = new URLSearchParams(params);
    next.set("template", id);
    setParams(next, { replace: true });
  };

  // Slides come from the side the user moves towards, mirrored right to left.
  const reduced = useReducedMotionConfig() ?? false;
  const tokens = useMotionTokens();
  const previousStep = useRef<BatchStep>(step);
  const forward = step >= previousStep.current;
  useEffect(() => {
    previousStep.current = step;
  }, [step]);
  const rtl = textDirection(i18n.language) === "rtl";
  const still = reduced || tokens.slow === 0;
  const offset = still ? 0 : (forward ? STEP_SLIDE_PX : -STEP_SLIDE_PX) * (rtl ? -1 : 1);

  const steps = useMemo(
    () => [
      { id: "source", label: t("screen.steps.source") },
      { id: "columns", label: sourceKind === "generator" ? t("screen.steps.plan") : t("screen.steps.columns") },
      { id: "review", label: t("screen.steps.review") },
      { id: "print", label: t("screen.steps.print") },
    ],
    [t, sourceKind],
  );
  const current = step === 2 && allPrinted ? 3 : step;
  // Set while the frame is drawn, so a step's header lands there before anything is painted.
  const [headerSlot, setHeaderSlot] = useState<HTMLElement | null>(null);

  if (templates === null) {
    return (
      <div className="flex h-full items-center justify-center">
        <Spinner />
      </div>
    );
  }
  if (templates.length === 0) {
    return (
      <div className="flex min-w-0 flex-col gap-5 px-6 py-5" data-testid="batch-screen-empty">
        <PageHeader title={t("screen.title")} subtitle={t("screen.subtitle")} />
        <EmptyState
          icon={LayoutTemplate}
          ornament
          title={t("screen.noTemplate")}
          body={t("screen.noTemplateBody")}
          action={
            <Button variant="primary" onClick={() => navigate("/")}>
              {t("screen.goTemplates")}
            </Button>
          }
        />
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-col gap-5 px-6 py-5" data-testid="batch-screen">
      <div ref={setHeaderSlot} className="contents" data-batch-header="" />
      <Stepper
        steps={steps}
        current={current}
        ariaLabel={t("screen.stepsLabel")}
        onStepClick={(index) => {
          if (index < step) batchStore.getState().set({ step: index as BatchStep });
        }}
      />
      <BatchHeaderSlot.Provider value={headerSlot}>
        {/* The screen's own entrance belongs to the frame's page change, which skips first entrances;
            a step coming in is not one, so it is kept out of that presence and slides every time. */}
        <PresenceContext.Provider value={null}>
          <motion.div
            key={step}
            className="flex min-h-0 flex-1 flex-col"
            initial={{ opacity: 0, x: offset }}
            animate={{ opacity: 1, x: 0, transition: motionTransition("base", "emphasized", tokens) }}
          >
            {step === 0 && <BatchSourceStep templates={templates} template={template} onTemplate={chooseTemplate} />}
            {step === 1 && template && sourceKind !== "generator" && <BatchMappingStep template={template} />}
            {step === 1 && template && sourceKind === "generator" && <BatchPlanStep template={template} />}
            {step === 2 && template && <BatchReviewStep template={template} />}
            {step > 0 && !template && (
              <BatchStepHeader>
                <PageHeader title={t("screen.title")} subtitle={t("screen.subtitle")} />
              </BatchStepHeader>
            )}
          </motion.div>
        </PresenceContext.Provider>
      </BatchHeaderSlot.Provider>
    </div>
  );
}
