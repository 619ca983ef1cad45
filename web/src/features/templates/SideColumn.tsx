// Beside the cards: the latest printing and the printer the next cheque goes to.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import type { ChequeRecord } from "@/app/data/repos";
import { getServices } from "@/app/data/services";
import { formatAmountText } from "@/app/model/money";
import type { ChequeStatus } from "@/app/model/cheque";
import { DEFAULT_PROFILE_NAME, usePrinterProfiles } from "@/app/print";
import { Badge, Button, SectionCard, TruncatedText, type Tone } from "@/app/ui";
import { numericFontClass } from "@/app/ui/numericFont";
import { printerOffsetText } from "./templatesModel";

const statusTone: Record<ChequeStatus, Tone> = {
  draft: "neutral",
  printed: "success",
  reprinted: "info",
  exported_pdf: "info",
  void: "danger",
};

const RECENT_STATUSES: readonly ChequeStatus[] = ["printed", "reprinted", "void"];

function RecentActivity() {
  const { t } = useTranslation("templates");
  const [cheques, setCheques] = useState<ChequeRecord[] | null>(null);
  useEffect(() => {
    let current = true;
    getServices()
      .repos.cheques.list({ statuses: RECENT_STATUSES, limit: 5 })
      .catch(() => [])
      .then((found) => current && setCheques(found));
    return () => {
      current = false;
    };
  }, []);
  return (
    <SectionCard title={t("recent.title")}>
      {cheques !== null && cheques.length === 0 && <p className="text-sm text-fg-muted">{t("recent.empty")}</p>}
      {cheques !== null && cheques.length > 0 && (
        <ul className="flex flex-col gap-2" data-recent="">
          {cheques.map((cheque) => (
            <li key={cheque.id} className="min-w-0 text-sm">
              <div className="flex min-w-0 items-center gap-2">
                <TruncatedText text={cheque.values.payee || t("recent.noPayee")} className="flex-1 font-medium text-fg" />
                <span dir="ltr" className="shrink-0 font-mono text-fg-muted tabular-nums">
                  {formatAmountText(cheque.values.amount)}
                </span>
              </div>
              <div className="mt-0.5 flex min-w-0 items-center gap-2">
                <TruncatedText text={cheque.snapshot.name} className="flex-1 text-xs text-fg-subtle" />
                <Badge tone={statusTone[cheque.status]}>{t(`recent.status.${cheque.status}`)}</Badge>
              </div>
            </li>
          ))}
        </ul>
      )}
    </SectionCard>
  );
}

function PrinterCard() {
  const { t, i18n } = useTranslation("templates");
  const navigate = useNavigate();
  const { profile } = usePrinterProfiles();
  const figures = numericFontClass(i18n.language);
  const isolate = (text: string) => `\u2066${text}\u2069`;
  return (
    <SectionCard title={t("printer.title")}>
      <TruncatedText as="p" text={profile.printerName === DEFAULT_PROFILE_NAME ? t("printer.defaultName") : profile.printerName} className="text-sm font-medium text-fg" />
      <p className={`mt-1 text-xs text-fg-muted ${figures}`} data-printer="offset">
        {t("printer.offset", { x: isolate(printerOffsetText(profile.offsetXMm)), y: isolate(printerOffsetText(profile.offsetYMm)) })}
      </p>
      <p className={`text-xs text-fg-muted ${figures}`} data-printer="scale">
        {t("printer.scale", { x: profile.scaleX.toFixed(1), y: profile.scaleY.toFixed(1) })}
      </p>
      <div className="mt-3">
        <Button size="sm" variant="secondary" onClick={() => navigate("/settings")}>
          {t("printer.adjust")}
        </Button>
      </div>
    </SectionCard>
  );
}

export function SideColumn({ wide }: { wide: boolean }) {
  return (
    <aside className={`flex shrink-0 flex-col gap-4 ${wide ? "w-72" : "w-60"}`} data-side-column="">
      <RecentActivity />
      <PrinterCard />
    </aside>
  );
}
