/**
 * Says once, at start, when the host found its list of print jobs damaged or unusable: cheques sent
 * before may still wait at the printer's queue unseen, or, until the list can be used, nothing is
 * sent to a printer. The toast stays until the user closes it.
 */
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { readPrintQueueReports, type PrintJournalHealth } from "@/app/print";
import { useToast } from "@/app/ui";

/**
 * The toast's texts for the list's health, or null when there is nothing to say: a sentence, and the
 * file's name or the system's words on a line of their own, left to right in either language.
 */
export function journalNoticeTexts(
  t: (key: string, values?: Record<string, unknown>) => string,
  health: PrintJournalHealth,
): { tone: "warning" | "danger"; title: string; body: string; detail: string } | null {
  if (health.state === "damaged") return { tone: "warning", title: t("print:journal.damagedTitle"), body: t("print:journal.damagedBody"), detail: health.kept ?? "" };
  if (health.state === "unusable") return { tone: "danger", title: t("print:journal.unusableTitle"), body: t("print:journal.unusableBody"), detail: health.reason ?? "" };
  return null;
}

export function PrintJournalNotice() {
  const { t } = useTranslation();
  const toast = useToast();
  const shown = useRef(false);

  useEffect(() => {
    let current = true;
    void readPrintQueueReports().then((reports) => {
      if (!current || shown.current || reports === null) return;
      const texts = journalNoticeTexts(t, reports.journal);
      if (texts === null) return;
      shown.current = true;
      toast.show({
        tone: texts.tone,
        title: texts.title,
        body: (
          <>
            {texts.body}
            <span data-journal-detail="" dir="ltr" className="mt-1 block font-mono text-xs break-words">
              {texts.detail}
            </span>
          </>
        ),
        durationMs: 0,
      });
    });
    return () => {
      current = false;
    };
  }, [t, toast]);

  return null;
}
