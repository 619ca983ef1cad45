import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { useToast } from "@/app/ui";
import type { UpdateAction, UpdateBannerSpec } from "./bannerSpec";
import { downloadPageUrl, shownAddress } from "./downloadPage";
import { installUpdateAndRestart } from "./installUpdate";
import { ltr } from "./ltr";
import { updateStore } from "./updateStore";

/** Runs a banner's action, with the toasts that tell the user what happened. */
export function useUpdateActions(): (action: UpdateAction, spec: UpdateBannerSpec) => void {
  const { t } = useTranslation();
  const toast = useToast();
  return useCallback(
    (action, spec) => {
      switch (action) {
        case "install":
          void installUpdateAndRestart().then((outcome) => {
            if (outcome === "printing") toast.show({ tone: "info", title: t("updates:printingNow") });
          });
          return;
        case "retry":
          void updateStore.getState().retry();
          return;
        case "download": {
          const clipboard = typeof navigator === "undefined" ? undefined : navigator.clipboard;
          if (!clipboard) return;
          const url = ltr(shownAddress(downloadPageUrl));
          clipboard.writeText(downloadPageUrl).then(
            () => toast.show({ tone: "success", title: t("updates:linkCopied"), body: t("updates:linkCopiedBody", { url }) }),
            () => toast.show({ tone: "info", title: t("updates:linkNotCopied", { url }) }),
          );
          return;
        }
        case "later":
          updateStore.getState().later(spec.dismissKey);
          return;
      }
    },
    [t, toast],
  );
}
