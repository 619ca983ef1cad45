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
