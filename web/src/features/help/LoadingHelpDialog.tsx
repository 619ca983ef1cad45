import { useTranslation } from "react-i18next";
import { uiSettingsStore } from "@/app/prefs/store";
import { usePrinterSetup } from "@/app/print/printerSetup";
import { DEFAULT_PROFILE_NAME } from "@/app/print/profiles";
import { Button } from "@/app/ui/Button";
import { Modal } from "@/app/ui/Modal";
import { ChequeFeedingGuide } from "@/features/alignment";
import { effectiveLanguage } from "@/app/i18n/languages";

export interface LoadingHelpDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Keeps a printer's name whole and in its own direction inside a translated sentence. */
const isolate = (text: string) => `\u2068${text}\u2069`;

/** How to put a cheque into the default printer, drawn for the side its alignment test recorded. */
export function LoadingHelpDialog({ open, onClose }: LoadingHelpDialogProps) {
  const { t, i18n } = useTranslation("help");
  const stored = uiSettingsStore((state) => state.defaultPrinter);
  const printer = stored === "" ? DEFAULT_PROFILE_NAME : stored;
  const setup = usePrinterSetup(open ? printer : null);
  const face = setup?.face ?? null;
  const lang = effectiveLanguage(i18n.language);
  const shownName = printer === DEFAULT_PROFILE_NAME ? t("settings:printers.defaultName") : printer;
  return (
    <Modal
      open={open}
      size="xl"
      title={t("loading.title")}
      onClose={onClose}
      footer={
        <Button variant="secondary" onClick={onClose}>
          {t("common:actions.close")}
        </Button>
      }
    >
      <div data-loading-help={face ?? "unknown"} className="flex flex-col gap-3">
        <ChequeFeedingGuide variant="fullSequence" lang={lang} face={face ?? "up"} />
        <p className="text-sm text-fg-muted">{t(face ? "loading.known" : "loading.unknown", { printer: isolate(shownName) })}</p>
      </div>
    </Modal>
  );
}
