import { useTranslation } from "react-i18next";
import { Button } from "@/app/ui";

export function LoadMoreButton({ onClick }: { onClick(): void }) {
  const { t } = useTranslation("history");
  return (
    <div className="flex justify-center">
      <Button variant="secondary" onClick={onClick} data-testid="history-load-more">
        {t("loadMore")}
      </Button>
    </div>
  );
}
