import { useTranslation } from "react-i18next";
import { hostBrowse } from "../../../app/files";
import { Button, DropZone, KeyValueList, Spinner } from "../../../app/ui";
import { scanPageSize } from "../model/wizardRules";
import { ACCEPTED_PICTURE_TYPES, PICTURE_FILE_FILTERS } from "../../../app/scan/picture";
import type { WizardModel } from "../useNewTemplateWizard";

const oneDecimal = (value: number) => value.toFixed(1);

export function PictureStep({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const { phase, picture } = wizard;

  if (phase !== null) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 py-10" data-phase={phase}>
        <Spinner size="lg" />
        <p role="status" className="text-sm text-info">
          {t(phase === "detecting" ? "picture.detecting" : "picture.reading")}
        </p>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      {picture && <PictureFacts wizard={wizard} />}
      <PictureDropZone wizard={wizard} />
      <div>
        <Button onClick={wizard.startWithoutScan} data-start-without-scan="">
          {t("picture.startWithout")}
        </Button>
      </div>
    </div>
  );
}

export function PictureDropZone({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  return (
    <DropZone
      accept={ACCEPTED_PICTURE_TYPES}
      label={t(wizard.picture ? "picture.dropAnother" : "picture.drop")}
      hint={t("picture.dropHint")}
      browseLabel={t("picture.choose")}
      disabled={wizard.anythingRuns}
      onFiles={(files) => files[0] && void wizard.readFile(files[0])}
      onBrowse={hostBrowse(PICTURE_FILE_FILTERS, (file) => void wizard.readFile(file), wizard.browseFailed)}
    />
  );
}

function PictureFacts({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const picture = wizard.picture!;
  const { width, height } = picture.raster.image;
  const page = scanPageSize(width, height, picture.scale);
  const pageText = page
    ? t(page.a4 ? "picture.pageA4" : "picture.pageMm", { w: oneDecimal(page.widthMm), h: oneDecimal(page.heightMm) })
    : t("picture.pagePx", { w: width, h: height });
  return (
    <KeyValueList
      dense
      items={[
        { id: "file", label: t("picture.file"), value: picture.fileName, dir: "auto" },
        { id: "page", label: t("picture.page"), value: pageText },
        { id: "scale", label: t("picture.scale"), value: t(`picture.scaleSource.${picture.scaleSource ?? "none"}`) },
      ]}
    />
  );
}
