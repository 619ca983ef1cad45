import { SearchX } from "lucide-react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../ui/EmptyState";

/** What an address no route knows shows. */
export function NotFoundScreen() {
  const { t } = useTranslation();
  return <EmptyState icon={SearchX} title={t("errors.notFound")} body="" className="h-full justify-center" />;
}
