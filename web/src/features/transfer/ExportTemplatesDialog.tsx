import { Check, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button, Modal } from "@/app/ui";

export type ExportTarget = { kind: "all"; count: number } | { kind: "one"; id: string; name: string } | null;

export interface ExportTemplatesDialogProps {
  target: ExportTarget;
  busy: boolean;
  onClose: () => void;
  onSave: () => void;
}

const NEVER_EXPORTED = ["scan", "images", "payees", "history", "printers"] as const;

/** What a templates file holds and never holds, before the user picks where to save it. */
export function ExportTemplatesDialog({ target, busy, onClose, onSave }: ExportTemplatesDialogProps) {
  const { t } = useTranslation("transfer");
  const close = () => {
    if (!busy) onClose();
  };
  return (
    <Modal
      open={target !== null}
      size="md"
      title={t(target?.kind === "one" ? "export.titleOne" : "export.titleAll")}
      onClose={close}
      dismissible={!busy}
      footer={
        <>
          <Button variant="secondary" disabled={busy} onClick={close}>
            {t("export.cancel")}
          </Button>
          <Button variant="primary" loading={busy} disabled={busy} onClick={onSave}>
            {t("export.save")}
          </Button>
        </>
      }
    >
      <div data-export-dialog="" aria-busy={busy || undefined} className="flex flex-col gap-4">
        <p className="text-fg-muted">{t("export.intro")}</p>
        <section className="flex flex-col gap-1.5">
          <h3 className="text-xs font-semibold tracking-wide text-fg-muted uppercase">{t("export.inFile")}</h3>
          <p className="flex items-start gap-2 font-medium">
            <Check aria-hidden="true" className="mt-0.5 size-4 shrink-0 text-success" />
            <span>
              {target?.kind === "one"
                ? t("export.layoutOne", { name: `\u2068${target.name}\u2069` })
                : t("export.layoutAll", { count: target?.count ?? 0 })}
            </span>
          </p>
          <p className="ps-6 text-fg-muted">{t("export.inFileDetail")}</p>
        </section>
        <section className="flex flex-col gap-1.5">
          <h3 className="text-xs font-semibold tracking-wide text-fg-muted uppercase">{t("export.neverInFile")}</h3>
          <ul data-never-exported="" className="grid grid-cols-2 gap-x-4 gap-y-1">
            {NEVER_EXPORTED.map((item) => (
              <li key={item} className="flex items-start gap-2">
                <X aria-hidden="true" className="mt-0.5 size-4 shrink-0 text-danger" />
                <span>{t(`export.never.${item}`)}</span>
              </li>
            ))}
          </ul>
        </section>
      </div>
    </Modal>
  );
}
