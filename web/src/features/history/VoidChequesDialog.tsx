/** Asking before cheques are marked void: how many, and in which batch when a whole one goes. */
import { useTranslation } from "react-i18next";
import type { ChequeStatus } from "../../app/model/cheque";
import { Button, Modal } from "../../app/ui";
import { liveRows } from "./actionWrites";

export interface VoidRequest {
  rows: readonly { id: string; status: ChequeStatus }[];
  /** The batch's title when a whole batch is voided. */
  name?: string;
}

export interface VoidChequesDialogProps {
  request: VoidRequest | null;
  busy: boolean;
  onCancel(): void;
  onConfirm(): void;
}

export function voidDialogTexts(t: (key: string, values?: Record<string, unknown>) => string, request: VoidRequest) {
  const count = liveRows(request.rows).length;
  if (request.rows.length <= 1) return { title: t("voidTitle"), body: t("voidBody"), confirm: t("actions.voidCheque") };
  // The batch's name keeps its own direction inside the sentence.
  const body = request.name ? t("voidBatchBody", { count, name: `\u2068${request.name}\u2069` }) : t("voidManyBody", { count });
  return { title: t("voidManyTitle"), body, confirm: t("actions.voidCount", { count }) };
}

export function VoidChequesDialog({ request, busy, onCancel, onConfirm }: VoidChequesDialogProps) {
  const { t } = useTranslation(["history", "common"]);
  const texts = request ? voidDialogTexts((key, values) => t(key, values ?? {}), request) : null;
  return (
    <Modal
      open={request !== null}
      title={texts?.title ?? ""}
      size="sm"
      dismissible={!busy}
      onClose={() => {
        if (!busy) onCancel();
      }}
      footer={
        <>
          <Button disabled={busy} onClick={onCancel}>
            {t("common:actions.cancel")}
          </Button>
          <Button variant="danger" loading={busy} data-void-confirm="" onClick={onConfirm}>
            {texts?.confirm}
          </Button>
        </>
      }
    >
      <p className="m-0" data-void-body="">
        {texts?.body}
      </p>
    </Modal>
  );
}
