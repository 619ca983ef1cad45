import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useToast } from "@/app/ui";
import { ltr } from "./ltr";
import { updateStore } from "./updateStore";

/** Greets the user once after an update arrived, with the version now running. */
export function UpdatedToast({ appVersion }: { appVersion: string }) {
  const { t } = useTranslation();
  const toast = useToast();
  const updatedFrom = updateStore((state) => state.status.updatedFrom);
  const shown = useRef(false);

  useEffect(() => {
    if (updatedFrom === null || shown.current) return;
    shown.current = true;
    toast.show({ tone: "success", title: t("updates:updated", { version: ltr(appVersion) }) });
  }, [updatedFrom, appVersion, t, toast]);

  return null;
}
