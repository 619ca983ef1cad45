import { useTranslation } from "react-i18next";
import { effectiveLanguage } from "@/app/i18n/languages";
import { railTitleKey, releaseNotesFor, updateBannerSpec, type UpdateBannerSpec } from "./bannerSpec";
import { ltr } from "./ltr";
import type { UpdateStatus } from "./status";
import { UpdateCard } from "./UpdateCard";
import { updateStore } from "./updateStore";
import { useUpdateActions } from "./useUpdateActions";

export interface UpdateBannerProps {
  /** "rail": a card in the navigation rail's footer; "header": one line in the header. */
  variant?: "rail" | "header";
}

/** The host's update status, where the frame puts it. */
export function UpdateBanner({ variant = "rail" }: UpdateBannerProps) {
  const stored = updateStore((state) => state.status);
  const dismissed = updateStore((state) => state.dismissed);
  const restarting = updateStore((state) => state.restarting);

  const status = restarting ? { ...stored, phase: "installing" as const } : stored;
  const spec = updateBannerSpec(status, dismissed);
  return spec === null ? null : <ShownBanner variant={variant} spec={spec} status={status} />;
}

function ShownBanner({ variant, spec, status }: { variant: "rail" | "header"; spec: UpdateBannerSpec; status: UpdateStatus }) {
  const { t, i18n } = useTranslation();
  const run = useUpdateActions();
  const language = effectiveLanguage(i18n.language);
  const values = { version: ltr(spec.version) };
  const title = variant === "rail" ? t([railTitleKey(spec.titleKey), spec.titleKey], values) : t(spec.titleKey, values);
  const { primary, secondary } = spec;

  return (
    <UpdateCard
      variant={variant}
      state={spec.state}
      version={spec.version}
      progress={spec.progress ?? null}
      title={title}
      notes={spec.notes ? releaseNotesFor(status, language) : null}
      notesLabel={spec.notes ? t("updates:whatsNew") : undefined}
      primaryLabel={primary ? t(primary.labelKey) : undefined}
      onPrimary={primary ? () => run(primary.action, spec) : undefined}
      secondaryLabel={secondary ? t(secondary.labelKey) : undefined}
      onSecondary={secondary ? () => run(secondary.action, spec) : undefined}
      lang={language}
    />
  );
}
