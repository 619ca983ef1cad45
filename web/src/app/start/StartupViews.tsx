import { LoaderCircle, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { focusRingClass, joinClasses, pressClass, transitionClass } from "../theme";

// The two views of the start-up gate. They stand where the UI kit's Spinner, EmptyState and
// Button will be used once the kit exists; until then they draw the same thing from the tokens.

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
        <button
          type="button"
          onClick={onRetry}
          className={joinClasses(
            "mt-2 rounded bg-accent px-4 py-1.5 text-sm font-medium text-accent-contrast hover:bg-accent-hover active:bg-accent-press",
            transitionClass,
            focusRingClass,
            pressClass,
          )}
        >
          {t("actions.retry")}
        </button>
      </section>
    </div>
  );
}
