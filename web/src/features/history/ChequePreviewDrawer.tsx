/** One stored cheque as it prints, with its facts, and the actions that need no menu. */
import { FileDown, Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { ChequePreview } from "../../app/cheque";
import type { ChequeRecord } from "../../app/data/repos/cheques";
import { doneTime } from "../../app/data/repos/history";
import { profileLabel } from "../../app/print";
import { useChequeRender } from "../../app/render";
import { Badge, Button, Drawer, KeyValueList, Spinner, type KeyValueItem } from "../../app/ui";
import { isLive } from "./actionWrites";
import { statusTone, useHistoryFormats } from "./formats";
import { formatAmountText } from "@/app/model/money";
import { formatDayText } from "@/app/model/dates";

export interface ChequePreviewDrawerProps {
  record: ChequeRecord | null;
  onClose(): void;
  onReprint(record: ChequeRecord): void;
  onExportPdf(record: ChequeRecord): void;
}

export function ChequePreviewDrawer({ record, onClose, onReprint, onExportPdf }: ChequePreviewDrawerProps) {
  const { t } = useTranslation(["history", "common", "batch"]);
  return (
    <Drawer
      open={record !== null}
      title={record ? <span dir="auto">{record.values.payee.trim() || t("noPayee")}</span> : ""}
      width="lg"
      onClose={onClose}
      footer={
        record && (
          <>
            <Button icon={FileDown} disabled={!isLive(record)} onClick={() => onExportPdf(record)}>
              {t("actions.exportPdf")}
            </Button>
            <Button variant="primary" icon={Printer} disabled={!isLive(record)} onClick={() => onReprint(record)}>
              {t("actions.reprint")}
            </Button>
          </>
        )
      }
    >
      {record && <PreviewBody record={record} />}
    </Drawer>
  );
}

function PreviewBody({ record }: { record: ChequeRecord }) {
  const { t, i18n } = useTranslation(["history", "common", "batch"]);
  const formats = useHistoryFormats(i18n.language);
  const render = useChequeRender(record.snapshot, record.values);
  const done = doneTime(record);
  const { instalment } = record.values;
  const facts: KeyValueItem[] = [
    { id: "date", label: t("columns.date"), value: <bdi dir="ltr">{formatDayText(record.values.date)}</bdi>, mono: true },
    { id: "amount", label: t("columns.amount"), value: <bdi dir="ltr">{formatAmountText(record.values.amount)}</bdi> },
    { id: "template", label: t("columns.template"), value: <bdi>{record.snapshot.name}</bdi> },
    { id: "status", label: t("columns.status"), value: <Badge tone={statusTone[record.status]}>{t(`status.${record.status}`)}</Badge> },
  ];
  if (done) facts.push({ id: "doneAt", label: t("columns.doneAt"), value: formats.dateTime(done) });
  if (record.printerName) facts.push({ id: "printer", label: t("columns.printer"), value: <bdi>{profileLabel(record.printerName, (key) => t(key))}</bdi> });
  if (record.language) facts.push({ id: "language", label: t("columns.language"), value: t(`common:languages.${record.language}`) });
  if (record.outputPath) {
    facts.push({ id: "file", label: t("columns.file"), value: <bdi dir="ltr" className="break-all">{record.outputPath}</bdi>, mono: true });
  }
  if (instalment) facts.push({ id: "instalment", label: t("columns.instalment"), value: <bdi dir="ltr">{`${instalment.n} / ${instalment.total}`}</bdi> });

  return (
    <div className="flex flex-col gap-4" data-cheque-preview={record.id}>
      <div className="rounded-md border border-border bg-surface-2/60 p-3">
        {render ? (
          <ChequePreview render={render} />
        ) : (
          <div className="flex h-40 items-center justify-center">
            <Spinner size="sm" />
          </div>
        )}
      </div>
      <KeyValueList items={facts} labelWidth={9} dense />
      <p className="m-0 text-xs text-fg-muted">{t("previewCaption")}</p>
    </div>
  );
}
