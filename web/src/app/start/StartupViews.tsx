import { LoaderCircle, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../ui/Button";

// The two views of the start-up gate. The loading view and the error view's frame stand where the
// kit's Spinner and EmptyState will be used; until then they draw the same thing from the tokens.

export function StartupLoading() {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center" role="status" aria-live="polite" data-startup="loading">
      <LoaderCircle className="size-10 animate-spin text-accent" aria-hidden="true" />
      <span className="sr-only">{t("state.loading")}</span>
    </div>
  );
}

export function StartupError({ message, onRetry }: { message: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center p-8" data-startup="error">
      <section role="alert" className="flex max-w-md flex-col items-center gap-3 text-center">
        <TriangleAlert className="size-10 text-danger" aria-hidden="true" />
        <h1 className="text-lg font-semibold">{t("errors.startup")}</h1>
        <p className="text-sm break-words text-fg-muted">{t("errors.startupBody", { message })}</p>
        <Button variant="primary" className="mt-2" onClick={onRetry}>
          {t("actions.retry")}
        </Button>
      </section>
    </div>
  );
}
