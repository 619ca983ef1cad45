/**
 * The transfer actions alone on a page, for tests: two buttons stand in for the templates list's
 * entries, and the stored templates are listed by name. Mounted only by test runs.
 */
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { useTranslation } from "react-i18next";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { ToastProvider } from "@/app/ui";
import { AlignmentReminder } from "../AlignmentReminder";
import { useTemplateTransfer, type TemplateTransferDeps } from "../useTemplateTransfer";

export function TransferTestScreen({ deps }: { deps?: TemplateTransferDeps }) {
  const { t } = useTranslation("transfer");
  const [templates, setTemplates] = useState<Template[]>([]);
  const [round, setRound] = useState(0);
  useEffect(() => {
    void getServices().repos.templates.list().then(setTemplates);
  }, [round]);
  const transfer = useTemplateTransfer({ templates, reload: () => setRound((n) => n + 1), ...(deps ? { deps } : {}) });
  return (
    <div className="flex flex-col gap-3 p-4">
      <AlignmentReminder />
      <div className="flex gap-2">
        <button data-action="exportAll" className="rounded border px-2" onClick={transfer.exportAll}>
          {t("actions.exportAll")}
        </button>
        <button data-action="import" className="rounded border px-2" onClick={() => void transfer.importFiles()}>
          {t("actions.import")}
        </button>
      </div>
      <ul data-templates={templates.length}>
        {templates.map((template) => (
          <li key={template.id}>{template.name}</li>
        ))}
      </ul>
      {transfer.dialogs}
    </div>
  );
}

/** Shows the screen over the page in a layer of its own; mounting again replaces it. */
export function mountTransferTestScreen(): void {
  const id = "tq-transfer-test-screen";
  document.getElementById(id)?.remove();
  const container = document.createElement("div");
  container.id = id;
  container.className = "fixed inset-0 z-40 overflow-auto bg-bg";
  document.body.append(container);
  createRoot(container).render(
    <ToastProvider closeLabel="Close">
      <TransferTestScreen />
    </ToastProvider>,
  );
}
