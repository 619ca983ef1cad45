import { SearchX } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { Button } from "../app/ui/Button";
import { EmptyState } from "../app/ui/EmptyState";

/** What an address no route knows shows, with the way back to the start page. */
export function NotFoundScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className="px-6 py-5" data-not-found="">
      <EmptyState
        icon={SearchX}
        ornament
        title={t("errors.notFound")}
        body={t("errors.notFoundBody")}
        action={
          <Button variant="primary" onClick={() => navigate("/")}>
            {t("actions.toTemplates")}
          </Button>
        }
      />
    </div>
  );
}
