import { useTranslation } from "react-i18next";
import { effectiveLanguage } from "@/app/i18n/languages";
import { railTitleKey, releaseNotesFor, updateBannerSpec } from "./bannerSpec";
import { ltr } from "./ltr";
import { UpdateCard } from "./UpdateCard";
import { updateStore } from "./updateStore";
import { useUpdateActions } from "./useUpdateActions";

export interface UpdateBannerProps {
  /** "rail": a card in the navigation rail's footer; "header": one line in the header. */
  variant?: "rail" | "header";
}

/** The host's update status, where the frame puts it. */
export function UpdateBanner({ variant = "rail" }: UpdateBannerProps) {
  const { t, i18n } = useTranslation();
  const run = useUpdateActions();
  const stored = updateStore((state) => state.status);
  const dismissed = updateStore((state) => state.dismissed);
  const restarting = updateStore((state) => state.restarting);

  const status = restarting ? { ...stored, phase: "installing" as const } : stored;
  const spec = updateBannerSpec(status, dismissed);
  if (spec === null) return null;

  const language = effectiveLanguage(i18n.language);
  const values = { version: ltr(spec.version) };
  const title = variant === "rail" ? t([railTitleKey(spec.titleKey), spec.titleKey], values) : t(spec.titleKey, values);
  const notes = spec.notes ? releaseNotesFor(status, language) : null;

  return (
    <UpdateCard
      variant={variant}
      state={spec.state}
      version={spec.version}
      progress={spec.progress ?? null}
      title={title}
      notes={notes}
      notesLabel={spec.notes ? t("updates:whatsNew") : undefined}
      primaryLabel={spec.primary ? t(spec.primary.labelKey) : undefined}
      onPrimary={spec.primary ? () => run(spec.primary!.action, spec) : undefined}
      secondaryLabel={spec.secondary ? t(spec.secondary.labelKey) : undefined}
      onSecondary={spec.secondary ? () => run(spec.secondary!.action, spec) : undefined}
      lang={language === "ar" ? "ar" : "en"}
    />
  );
}
