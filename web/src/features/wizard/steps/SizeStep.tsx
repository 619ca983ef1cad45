import { useTranslation } from "react-i18next";
import { BankAvatar, Button, Checkbox, FormField, NoticeBanner, NumberInput, TextInput } from "../../../app/ui";
import { chequeSizePresets, SIZE_LIMITS } from "../model/wizardRules";
import { PictureCanvas } from "../../../app/scan/picture/PictureCanvas";
import type { WizardModel } from "../useNewTemplateWizard";

const oneDecimal = (value: number | null) => (value === null ? "—" : value.toFixed(1));
/** Inside the 22 rem side column with the frame's padding and border. */
const STRAIGHTENED_BOX = { width: 320, height: 220 };

export function SizeStep({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const { picture, bank, measured } = wizard;
  if (!bank) return null;
  const mm = <span className="text-xs text-fg-muted">{t("size.mm")}</span>;

  return (
    <div className="grid gap-6 regular:grid-cols-[minmax(0,1fr)_minmax(0,22rem)]">
      <div className="flex min-w-0 flex-col gap-4">
        <p className="text-sm text-fg-muted">{t("size.intro")}</p>
        {measured && (
          <div data-measured-size="" className="flex flex-col gap-1">
            <p className="text-sm font-medium text-fg">{t("size.measured", { w: oneDecimal(measured.widthMm), h: oneDecimal(measured.heightMm) })}</p>
            <p className="text-xs text-fg-subtle">{t("size.measuredNote")}</p>
          </div>
        )}
        {picture && picture.scale === null && (
          <NoticeBanner
            placement="inline"
            tone="warning"
            title={t("size.noScaleTitle")}
            body={t("size.noScaleBody")}
            action={
              <Button size="sm" onClick={wizard.assumeA4} data-assume-a4="">
                {t("size.a4")}
              </Button>
            }
          />
        )}
        <div data-tour="size" className="flex flex-wrap gap-4">
          <FormField label={t("size.width")} htmlFor="wizard-width">
            <NumberInput
              id="wizard-width"
              value={wizard.widthMm}
              onChange={wizard.typeWidth}
              min={SIZE_LIMITS.minWidthMm}
              max={SIZE_LIMITS.maxWidthMm}
              step={0.5}
              precision={1}
              suffix={mm}
              className="w-36"
            />
          </FormField>
          <FormField label={t("size.height")} htmlFor="wizard-height">
            <NumberInput
              id="wizard-height"
              value={wizard.heightMm}
              onChange={wizard.typeHeight}
              min={SIZE_LIMITS.minHeightMm}
              max={SIZE_LIMITS.maxHeightMm}
              step={0.5}
              precision={1}
              suffix={mm}
              className="w-36"
            />
          </FormField>
        </div>
        {picture && wizard.corners && <Checkbox checked={wizard.keepProportions} onChange={wizard.setKeepProportions} label={t("size.keepProportions")} />}
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium text-fg">{t("size.common")}</span>
          <div className="flex flex-wrap gap-2">
            {chequeSizePresets.map((preset) => (
              <Button key={`${preset.widthMm}x${preset.heightMm}`} size="sm" onClick={() => wizard.choosePreset(preset)} data-size-preset={`${preset.widthMm}x${preset.heightMm}`}>
                {`${preset.widthMm} × ${preset.heightMm}`}
              </Button>
            ))}
          </div>
        </div>
        <FormField label={t("size.name")} htmlFor="wizard-name" required>
          <TextInput id="wizard-name" value={wizard.name} onChange={wizard.setName} placeholder={t("size.namePlaceholder")} />
        </FormField>
      </div>
      <aside className="flex min-w-0 flex-col gap-4">
        {picture && (
          <figure className="flex flex-col items-start gap-2">
            <div className="flex min-h-24 max-w-full items-center justify-center rounded-md border border-border bg-surface-2 p-2" dir="ltr">
              {wizard.straightened && <PictureCanvas image={wizard.straightened} fitInto={STRAIGHTENED_BOX} dataPreview />}
            </div>
            <figcaption className="text-xs text-fg-muted">{t("size.straightened")}</figcaption>
            <Button size="sm" onClick={wizard.checkCorners} disabled={wizard.anythingRuns} data-tour="corners-check">
              {t("size.checkCorners")}
            </Button>
          </figure>
        )}
        <div data-wizard-summary="" className="flex items-center gap-3 rounded-lg border border-border bg-surface p-3">
          <BankAvatar
            size="lg"
            nameEn={wizard.isOther ? wizard.otherName || bank.nameEn : bank.nameEn}
            nameAr={bank.nameAr}
            color={bank.brandColor}
            initials={wizard.isOther ? null : bank.initials}
            imageUrl={wizard.ownImage?.url ?? null}
          />
          <div className="flex min-w-0 flex-col gap-0.5">
            <span className="truncate text-sm font-semibold text-fg">{wizard.name.trim() || t("size.namePlaceholder")}</span>
            <span className="truncate text-xs text-fg-muted">{t("size.summary", { bank: wizard.bankLabel, w: oneDecimal(wizard.widthMm), h: oneDecimal(wizard.heightMm) })}</span>
            {picture && <span className="text-xs text-fg-subtle">{t("size.guide")}</span>}
          </div>
        </div>
      </aside>
    </div>
  );
}
