import { useTranslation } from "react-i18next";
import { Button, NoticeBanner } from "@/app/ui";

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
