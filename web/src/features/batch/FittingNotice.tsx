/** How many of a large batch's rows are fitted so far, drawn apart from the review it sits in. */
import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { NoticeBanner } from "@/app/ui";
import { groupedNumber } from "./truncationNotice";
import type { FitProgressSource } from "./useFittedMeasure";

export function FittingNotice({ progress }: { progress: FitProgressSource }) {
  const { t } = useTranslation("batch");
  const { done, total } = useSyncExternalStore(progress.subscribe, progress.current);
  return <NoticeBanner tone="info" body={t("review.fitting", { done: groupedNumber(done), total: groupedNumber(total) })} placement="inline" role="none" />;
}
