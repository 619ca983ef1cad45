// Where the print dialog's paper option, the alignment dialog and the feeding guide plug into the
// printer settings.
import { Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { PrinterFace } from "../../app/data/repos";
import type { PrintRotation } from "../../app/data/repos/printerProfiles";
import { paperOptionTexts } from "../../app/print";
import { Button } from "../../app/ui";
import { SettingsRow } from "./SettingsRow";

/** The one paper option, without a choice: its name and how the cheque goes into the tray. */
export function PaperOptionRow({ rotation }: { rotation: PrintRotation }) {
  const { t } = useTranslation("settings");
  const paper = paperOptionTexts(rotation);
  return (
    <SettingsRow label={t(paper.label)} caption={t(paper.help, paper.helpValues)}>
      <span className="text-sm font-medium text-fg" data-paper-option={paper.id}>
        {t(paper.name)}
      </span>
    </SettingsRow>
  );
}

export function AlignmentTestAction({ printerName }: { printerName: string }) {
  const { t } = useTranslation("settings");
  void printerName;
  return (
    <Button icon={Printer} disabled>
      {t("printers.alignmentTest")}
    </Button>
  );
}

export function FeedingGuideCard({ face }: { face: PrinterFace | null }) {
  return <div data-feeding-guide={face ?? "unknown"} />;
}
