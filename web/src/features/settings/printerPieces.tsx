// Where the print dialog's paper option, the alignment dialog and the feeding guide plug into the
// printer settings.
import { Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { PrinterFace } from "../../app/data/repos";
import type { PrintRotation } from "../../app/data/repos/printerProfiles";
import { Button } from "../../app/ui";

export function PaperOptionRow({ rotation }: { rotation: PrintRotation }) {
  void rotation;
  return null;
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
