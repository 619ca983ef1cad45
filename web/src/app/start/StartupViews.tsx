import { TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../ui/Button";
import { EmptyState } from "../ui/EmptyState";
import { Spinner } from "../ui/Spinner";

// The two views of the start-up gate.

export function StartupLoading() {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center" aria-live="polite" data-startup="loading">
      <Spinner size="lg" label={t("state.loading")} />
    </div>
  );
}

export function StartupError({ message, onRetry }: { message: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center p-8" data-startup="error">
      <section role="alert" className="max-w-md break-words">
        <EmptyState
          icon={<TriangleAlert className="size-5 text-danger" />}
          title={<span className="text-lg">{t("errors.startup")}</span>}
          body={t("errors.startupBody", { message })}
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

/**
 * The database file is damaged: nothing the screens show could be trusted, and trying the same file
 * again cannot help. Says so, shows where the file lies (to be copied), and what to do; Try again
 * opens the file afresh once the user has put another in its place.
 */
export function DatabaseDamaged({ path, onRetry }: { path: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center p-8" data-startup="database-damaged">
      <section role="alert" className="max-w-xl break-words">
        <EmptyState
          icon={<TriangleAlert className="size-5 text-danger" />}
          title={<span className="text-lg">{t("errors.databaseDamaged")}</span>}
          body={
            <div className="flex flex-col gap-3">
              <p>{t("errors.databaseDamagedBody")}</p>
              <code dir="ltr" className="block rounded-md border border-border bg-surface px-3 py-2 text-start font-mono text-xs break-all text-fg select-all" data-database-path="">
                {path}
              </code>
              <p>{t("errors.databaseDamagedHelp")}</p>
            </div>
          }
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
