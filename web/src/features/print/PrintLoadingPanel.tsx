import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import type { PrintRotation } from "../../app/data/repos/printerProfiles";
import { correctionsNoticeStore, isQuarterTurn, usePrinterSetup } from "../../app/print";
import { Button, Disclosure, NoticeBanner } from "../../app/ui";
import { alignmentPieces } from "./alignmentPieces";
import { effectiveLanguage } from "@/app/i18n/languages";

export interface PrintLoadingPanelProps {
  count: number;
  printerName: string;
  rotation: PrintRotation;
  onAlignmentTest?: () => void;
}

/** How to put the cheques in the tray for this printer: its paper face, its turn, and a test reminder. */
export function PrintLoadingPanel({ count, printerName, rotation, onAlignmentTest }: PrintLoadingPanelProps) {
  const { t, i18n } = useTranslation();
  const setup = usePrinterSetup(printerName);
  const notice = correctionsNoticeStore((state) => state.notice);
  const noticeLoaded = correctionsNoticeStore((state) => state.loaded);
  useEffect(() => {
    if (!noticeLoaded) void correctionsNoticeStore.getState().load();
  }, [noticeLoaded]);

  const face = setup?.face ?? null;
  const lineKey = `${isQuarterTurn(rotation) ? "print:turned" : "print:load"}.${face ?? "unknown"}`;
  const line = face === null ? `${t(lineKey, { count })} ${t("print:load.unknownHint")}` : t(lineKey, { count });
  const remind = notice !== null && setup !== null && setup.testPrintedAt === null;
  const { ChequeFeedingGuide } = alignmentPieces;
  const guideLang = effectiveLanguage(i18n.language);

  return (
    <section data-loading-guide={face ?? "unknown"} data-rotation={rotation} className="flex flex-col gap-2 rounded-md border border-border bg-surface-2/50 p-3">
      <p data-loading-line="" className="m-0 text-sm">
        {line}
      </p>
      {remind && (
        <NoticeBanner
          placement="inline"
          tone="warning"
          compact
          title={t("print:load.reminder")}
          action={
            onAlignmentTest && (
              <Button size="sm" onClick={onAlignmentTest}>
                {t("print:load.reminderAction")}
              </Button>
            )
          }
        />
      )}
      {rotation === 0 ? (
        ChequeFeedingGuide && (
          <Disclosure title={t("print:load.title")} defaultOpen={false}>
            <div className="flex flex-wrap gap-3">
              <ChequeFeedingGuide variant="insert" lang={guideLang} />
              {face !== null && <ChequeFeedingGuide variant={face === "up" ? "faceUp" : "faceDown"} lang={guideLang} />}
            </div>
          </Disclosure>
        )
      ) : (
        <p data-turned-note="" className="m-0 text-xs text-fg-muted">
          {t("print:turned.change")}
        </p>
      )}
    </section>
  );
}
