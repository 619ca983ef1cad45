import { useState } from "react";
import { useTranslation } from "react-i18next";
import { usePrinterSetup } from "@/app/print";
import { uiSettingsStore } from "@/app/prefs";
import { Button, NoticeBanner } from "@/app/ui";
import { AlignmentDialog } from "@/features/alignment";
import { alignmentReminderStore } from "./alignmentReminder";

const DEFAULT_PRINTER = "Default";

/**
 * After an import, asks once for the alignment test on the default printer, unless that printer
 * already printed one: an imported layout is right, but this printer's feed has not been measured.
 */
export function AlignmentReminder() {
  const { t } = useTranslation("transfer");
  const pending = alignmentReminderStore((state) => state.pending);
  const printerName = uiSettingsStore((state) => state.defaultPrinter) || DEFAULT_PRINTER;
  const setup = usePrinterSetup(pending ? printerName : null);
  const [testing, setTesting] = useState(false);
  const show = pending && setup !== null && setup.testPrintedAt === null;
  return (
    <>
      {show && (
        <div data-alignment-reminder="">
          <NoticeBanner
            tone="info"
            placement="inline"
            title={t("reminder.title")}
            body={t("reminder.body")}
            action={
              <Button size="sm" variant="secondary" onClick={() => setTesting(true)}>
                {t("reminder.action")}
              </Button>
            }
            onDismiss={() => alignmentReminderStore.getState().dismiss()}
            dismissLabel={t("reminder.dismiss")}
          />
        </div>
      )}
      {testing && <AlignmentDialog open onClose={() => setTesting(false)} printerName={printerName} />}
    </>
  );
}
