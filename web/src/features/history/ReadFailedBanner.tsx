import { useTranslation } from "react-i18next";
import { Button, NoticeBanner, Spinner } from "@/app/ui";

/** Said when the newest read of the history failed; the lists shown are those read before. */
export function ReadFailedBanner({ onRetry }: { onRetry(): void }) {
  const { t } = useTranslation("history");
  return (
    <NoticeBanner
      tone="danger"
      title={t("readFailed")}
      action={
        <Button variant="secondary" size="sm" onClick={onRetry}>
          {t("common:actions.retry")}
        </Button>
      }
    />
  );
}

/**
 * What a history screen shows before its first lists arrive: a spinner, or the failed read's banner
 * when there is nothing older to show under it. `marker` names the screen for the tests.
 */
export function HistoryFirstLoad({ failed, onRetry, marker }: { failed: boolean; onRetry(): void; marker: Record<`data-${string}`, string> }) {
  return (
    <div className="flex flex-col gap-4 px-6 py-5" {...marker}>
      {failed ? (
        <ReadFailedBanner onRetry={onRetry} />
      ) : (
        <div className="flex justify-center py-16">
          <Spinner />
        </div>
      )}
    </div>
  );
}
