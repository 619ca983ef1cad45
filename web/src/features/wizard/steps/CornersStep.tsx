import { useTranslation } from "react-i18next";
import { Button, EmptyState, NoticeBanner } from "../../../app/ui";
import { CornerEditor } from "../../../app/scan/picture";
import type { WizardModel } from "../useNewTemplateWizard";
import { PictureDropZone } from "./PictureStep";

export function CornersStep({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const { picture, corners } = wizard;

  if (!picture || !corners) {
    return (
      <div className="flex flex-col gap-4">
        <EmptyState title={t("picture.drop")} body={t("picture.dropHint")} />
        <PictureDropZone wizard={wizard} />
      </div>
    );
  }

  const { check } = picture;
  const sure = check.outcome === "sure";
  const confirming = wizard.running === "confirm";
  return (
    <div className="flex flex-col gap-3">
      <NoticeBanner
        placement="inline"
        tone={sure ? "success" : "info"}
        title={t(sure ? "corners.found.title" : "corners.check.title")}
        body={t(sure ? "corners.found.body" : check.oneBit ? "corners.check.oneBit" : "corners.check.body")}
      />
      <div data-tour="corners">
        <CornerEditor
          key={wizard.editorKey}
          image={picture.raster.image}
          quad={corners}
          onChange={wizard.setCorners}
          onRelease={wizard.makePreview}
          onConfirm={wizard.confirm}
          doubtful={check.doubtful}
          targets={check.targets}
          preview={wizard.preview}
        />
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <Button onClick={wizard.resetCorners} disabled={wizard.anythingRuns}>
          {t("corners.reset")}
        </Button>
        <p className="text-xs text-fg-subtle">{t("corners.keys")}</p>
        <div className="ms-auto flex gap-2">
          <Button onClick={wizard.useAnotherPicture} disabled={wizard.anythingRuns}>
            {t("corners.another")}
          </Button>
          <Button variant="primary" onClick={wizard.confirm} loading={confirming} disabled={wizard.anythingRuns && !confirming} data-confirm-corners="">
            {t("corners.confirm")}
          </Button>
        </div>
      </div>
    </div>
  );
}
