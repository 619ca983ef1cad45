import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../app/ui/Button";
import { EmptyState } from "../app/ui/EmptyState";
import { Spinner } from "../app/ui/Spinner";

// The two views of the start-up gate.

export function StartupLoading() {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center" aria-live="polite" data-startup="loading">
      <Spinner size="lg" label={t("state.loading")} />
    </div>
  );
}

/** A start that cannot go on: what went wrong, and Try again. */
function StartupProblem({ marker, title, body, onRetry }: { marker: string; title: string; body: ReactNode; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center p-8" data-startup={marker}>
      <section role="alert" className="max-w-md break-words">
        <EmptyState
          icon={<TriangleAlert className="size-5 text-danger" />}
          title={<span className="text-lg">{title}</span>}
          body={body}
          action={
            <Button variant="primary" onClick={onRetry}>
              {t("actions.retry")}
            </Button>
          }
        />
      </section>
    </div>
  );
}

export function StartupError({ message, onRetry }: { message: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return <StartupProblem marker="error" title={t("errors.startup")} body={t("errors.startupBody", { message })} onRetry={onRetry} />;
}

/**
 * The database file is damaged: nothing the screens show could be trusted, and trying the same file
 * again cannot help. Says so, shows where the file lies (to be copied), and what to do; Try again
 * opens the file afresh once the user has put another in its place.
 */
export function DatabaseDamaged({ path, onRetry }: { path: string; onRetry: () => void }) {
  const { t } = useTranslation();
  const body = (
    <div className="flex flex-col gap-3">
      <p>{t("errors.databaseDamagedBody")}</p>
      <code dir="ltr" className="block rounded-md border border-border bg-surface px-3 py-2 text-start font-mono text-xs break-all text-fg select-all" data-database-path="">
        {path}
      </code>
      <p>{t("errors.databaseDamagedHelp")}</p>
    </div>
  );
  return <StartupProblem marker="database-damaged" title={t("errors.databaseDamaged")} body={body} onRetry={onRetry} />;
}
