import { SlidersHorizontal } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "@/app/ui";

/** Opens the filter form in its drawer; counts the filters set beside the search. */
export function FiltersButton({ active, onClick }: { active: number; onClick(): void }) {
  const { t } = useTranslation("history");
  return (
    <Button variant="secondary" icon={SlidersHorizontal} onClick={onClick} aria-haspopup="dialog">
      {active > 0 ? t("filters.buttonCount", { count: active }) : t("filters.button")}
    </Button>
  );
}
