import { useEffect, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { PrintRoot } from "../app/print/PrintRoot";
import { AppRouter } from "./appRouter";
import { loadPrintFonts } from "../app/render/fonts";
import { ToastProvider } from "../app/ui/Toast";
import { UpdatedToast } from "../features/updates/UpdatedToast";
import { PrintJournalNotice } from "../features/print/PrintJournalNotice";
import { APP_VERSION } from "../app/start/constants";
import { ServicesGate } from "./ServicesGate";

/** The page's toasts: the kit's provider, its close buttons labelled with the common "Close". */
export function AppToastProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  return <ToastProvider closeLabel={t("actions.close")}>{children}</ToastProvider>;
}

/**
 * The page's root: the router, the print root and the updated toast appear only when the data
 * layer is ready.
 */
export function AppRoot() {
  return (
    <div className="h-full">
      <ServicesGate>
        <WarmPrintFonts />
        <AppRouter />
        <PrintRoot />
        <UpdatedToast appVersion={APP_VERSION} />
        <PrintJournalNotice />
      </ServicesGate>
    </div>
  );
}

/**
 * Starts loading the print fonts once the data layer is ready, so the first preview or print does
 * not wait for them; a failure is settled inside `loadPrintFonts` and never blocks a screen.
 */
function WarmPrintFonts() {
  useEffect(() => {
    void loadPrintFonts().catch(() => undefined);
  }, []);
  return null;
}
