/**
 * A template from a picture of a blank cheque, or from its size alone: the bank, the picture, its
 * corners, then the size and name.
 */
import { AnimatePresence, motion, useReducedMotionConfig } from "framer-motion";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { textDirection } from "../../app/i18n";
import { motionTransition, useMotionTokens } from "../../app/theme";
import { Button, PageHeader, Stepper, useToastClearance } from "../../app/ui";
import { scanSourceKind, SIZE_LIMITS, stepperIds, stepperIndex, type BlockReason } from "./model/wizardRules";
import { BankStep } from "./steps/BankStep";
import { CornersStep } from "./steps/CornersStep";
import { PictureStep } from "./steps/PictureStep";
import { SizeStep } from "./steps/SizeStep";
import { pageWizardServices, useNewTemplateWizard, type WizardModel, type WizardServices } from "./useNewTemplateWizard";

const SLIDE_PX = 12;

export function NewTemplateWizard() {
  return <WizardScreen services={pageWizardServices} />;
}

export function WizardScreen({ services }: { services: WizardServices }) {
  const wizard = useNewTemplateWizard(services);
  const { t, i18n } = useTranslation("wizard");
  const tokens = useMotionTokens();
  const reduced = useReducedMotionConfig() ?? false;
  const rtl = textDirection(i18n.language) === "rtl";
  const offset = reduced || tokens.slow === 0 ? 0 : wizard.direction * SLIDE_PX * (rtl ? -1 : 1);
  const { step, picture, bank } = wizard;

  const subtitle = bank && picture ? t("subtitle", { bank: wizard.bankLabel || t("bank.otherName"), source: t(`source.${scanSourceKind(picture.raster)}`) }) : undefined;

  return (
    <div data-new-template-wizard="" data-step={step} className="mx-auto flex h-full w-full max-w-6xl flex-col gap-4 p-4 regular:p-6">
      {/* The subtitle's line is kept while it is empty, so the stepper does not jump when it comes. */}
      <PageHeader title={t("title")} subtitle={subtitle ?? <span aria-hidden="true">{"\u00a0"}</span>} />
      <div data-tour="wizard-steps">
        <Stepper
          ariaLabel={t("steps.label")}
          steps={stepperIds.map((id) => ({ id, label: t(`steps.${id}`) }))}
          current={stepperIndex(step)}
          onStepClick={(index) => wizard.stepperClick(stepperIds[index]!)}
          canClickStep={(index) => wizard.canClickStep(stepperIds[index]!)}
        />
      </div>
      {/* Its own presence: the screen's entry (which does not animate on the first page) must not
          hold back the steps' slides. */}
      <AnimatePresence initial mode="wait">
        <motion.section
          key={step}
          data-wizard-step={step}
          // A step taller than the window scrolls above the footer; the padding keeps focus rings in view.
          className="-m-1 min-h-0 flex-1 overflow-y-auto p-1"
          initial={{ opacity: 0, x: offset }}
          animate={{ opacity: 1, x: 0, transition: motionTransition("base", "emphasized", tokens) }}
        >
          {step === 0 && <BankStep wizard={wizard} />}
          {step === 1 && <PictureStep wizard={wizard} />}
          {step === 2 && <CornersStep wizard={wizard} />}
          {step === 3 && <SizeStep wizard={wizard} />}
        </motion.section>
      </AnimatePresence>
      <WizardFooter wizard={wizard} />
    </div>
  );
}

function blockText(reason: BlockReason, wizard: WizardModel): string {
  if (reason !== "size") return `block.${reason}`;
  const { widthMm, heightMm } = wizard;
  const tooLarge = (widthMm !== null && widthMm > SIZE_LIMITS.maxWidthMm) || (heightMm !== null && heightMm > SIZE_LIMITS.maxHeightMm);
  const tooSmall = widthMm === null || heightMm === null || widthMm < SIZE_LIMITS.minWidthMm || heightMm < SIZE_LIMITS.minHeightMm;
  return tooLarge && !tooSmall ? "block.sizeTooLarge" : "block.size";
}

function WizardFooter({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const { step, blockReason, anythingRuns, running } = wizard;
  const creating = running === "create";
  const bar = useRef<HTMLElement | null>(null);
  useToastClearance(bar);
  return (
    <footer ref={bar} className="flex flex-wrap items-center justify-end gap-3 border-t border-border pt-3">
      {blockReason && (
        <p data-block-reason={blockReason} role="status" className="me-auto text-sm text-fg-muted">
          {t(blockText(blockReason, wizard))}
        </p>
      )}
      <Button onClick={wizard.back} disabled={step === 0 || anythingRuns} data-wizard-back="">
        {t("nav.back")}
      </Button>
      {step === 3 ? (
        <Button variant="primary" onClick={() => void wizard.create()} loading={creating} disabled={blockReason !== null || (anythingRuns && !creating)} data-wizard-create="">
          {creating ? t("size.creating") : t("size.create")}
        </Button>
      ) : (
        // On the corners step, Confirm (which straightens the picture first) is the step's one primary action.
        <Button variant={step === 2 ? "secondary" : "primary"} onClick={wizard.next} disabled={blockReason !== null || anythingRuns} data-wizard-next="">
          {t("nav.next")}
        </Button>
      )}
    </footer>
  );
}
