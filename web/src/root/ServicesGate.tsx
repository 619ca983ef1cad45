import { useContext, useEffect, useState, type ReactNode } from "react";
import { getI18n, I18nContext } from "react-i18next";
import { closeDatabaseAndReload, DatabaseFileError, databaseFaultStore } from "../app/data/databaseFault";
import { frontendLog } from "../app/data/frontendLog";
import { initServices } from "../app/data/services";
import { setSettingsPersister, uiSettingsStore } from "../app/prefs/store";
import { runStartupSequence, StartupSuperseded, type StartupDeps } from "./startupSequence";
import { DatabaseDamaged, StartupError, StartupLoading } from "./StartupViews";
import { errorText } from "@/app/model/errorText";

export type GateState = { status: "loading" } | { status: "ready" } | { status: "error"; message: string };

const pageDeps: StartupDeps = {
  initServices,
  setSettingsPersister,
  hydrate: (values) => uiSettingsStore.getState().hydrate(values),
  language: () => uiSettingsStore.getState().language,
  frontendLog,
  reopen: closeDatabaseAndReload,
};

/**
 * Renders its children once the data layer is ready. A failure shows the error view, whose
 * "Try again" runs the whole sequence again; the error stays on screen until that run ends.
 */
export function ServicesGate({ children, deps = pageDeps }: { children: ReactNode; deps?: StartupDeps }) {
  // The instance itself: the translation hook hands out a new wrapper at every language change,
  // and a language change must not start the sequence again.
  const i18n = useContext(I18nContext)?.i18n ?? getI18n();
  const [state, setState] = useState<GateState>({ status: "loading" });
  const [attempt, setAttempt] = useState(0);
  // The attempt whose run has ended: ready, or its failure written to the log.
  const [ended, setEnded] = useState<number | null>(null);
  // A damaged database file met at start-up or by any screen later.
  const damagedPath = databaseFaultStore((fault) => fault.damagedPath);

  useEffect(() => {
    let current = true;
    const isCurrent = () => current;
    void (async () => {
      try {
        await runStartupSequence(deps, i18n, isCurrent);
        if (!current) return;
        setState({ status: "ready" });
        setEnded(attempt);
      } catch (error) {
        if (!current || error instanceof StartupSuperseded) return;
        const message = errorText(error);
        await deps.frontendLog("error", `startup failed: ${message}`);
        if (!current) return;
        // The line just written names the damaged file: its screen need not wait for another.
        if (error instanceof DatabaseFileError && error.fault === "damaged") databaseFaultStore.getState().reportDamaged(error.path);
        setState({ status: "error", message });
        setEnded(attempt);
      }
    })();
    return () => {
      current = false;
    };
  }, [attempt, i18n, deps]);

  // A start that meets the damage shows it once its failure is in the log, whichever came first.
  if (damagedPath !== null && ended === attempt) return <DatabaseDamaged path={damagedPath} onRetry={() => void deps.reopen()} />;
  if (state.status === "ready") return <>{children}</>;
  if (state.status === "error") return <StartupError message={state.message} onRetry={() => setAttempt((n) => n + 1)} />;
  return <StartupLoading />;
}
