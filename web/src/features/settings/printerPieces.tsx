// Where the print dialog's paper option, the alignment dialog and the feeding guide plug into the
// printer settings.
import { Printer } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { PrinterFace } from "../../app/data/repos";
import type { PrintRotation } from "../../app/data/repos/printerProfiles";
import { effectiveLanguage } from "../../app/i18n";
import { paperOptionTexts } from "../../app/print";
import { Button } from "../../app/ui";
import { AlignmentDialog, ChequeFeedingGuide } from "../alignment";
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

/** The button that opens the alignment test for the shown printer; the dialog is made on first use. */
export function AlignmentTestAction({ printerName, disabled = false }: { printerName: string; disabled?: boolean }) {
  const { t } = useTranslation("settings");
  const [open, setOpen] = useState(false);
  const [made, setMade] = useState(false);
  return (
    <>
      <Button
        icon={Printer}
        disabled={disabled}
        onClick={() => {
          setMade(true);
          setOpen(true);
        }}
      >
        {t("printers.alignmentTest")}
      </Button>
      {made && <AlignmentDialog open={open} onClose={() => setOpen(false)} printerName={printerName} />}
    </>
  );
}

/** How to load a cheque, drawn for the printer's face ("up" while it is not known). */
export function FeedingGuideCard({ face }: { face: PrinterFace | null }) {
  const { i18n } = useTranslation();
  return (
    <div data-feeding-guide={face ?? "unknown"}>
      <ChequeFeedingGuide variant="fullSequence" lang={effectiveLanguage(i18n.language)} face={face ?? "up"} />
    </div>
  );
}
