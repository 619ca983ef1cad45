import { useTranslation } from "react-i18next";
import { EmptyState } from "../ui/EmptyState";

/** The place of a screen that is not part of the program yet: its title and "Coming soon". */
export function ComingSoon({ titleKey }: { titleKey: string }) {
  const { t } = useTranslation();
  return <EmptyState title={t(titleKey)} body={t("comingSoon")} className="h-full justify-center" />;
}
