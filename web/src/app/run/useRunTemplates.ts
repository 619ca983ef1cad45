import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { printErrorText } from "@/app/print";
import { useToast } from "@/app/ui";
import { useLatest } from "@/app/ui/useLatest";

/**
 * The stored templates a screen that prints cheques chooses from, read once: null while they load.
 * An unreadable list is logged under the screen's name and said out loud (a danger toast), so it is
 * not taken for an empty one.
 */
export function useRunTemplates(screen: string): Template[] | null {
  const { t } = useTranslation("common");
  const toast = useToast();
  const toastRef = useLatest(toast);
  const tRef = useLatest(t);
  const screenRef = useLatest(screen);
  const [templates, setTemplates] = useState<Template[] | null>(null);

  useEffect(() => {
    let live = true;
    getServices()
      .repos.templates.list()
      .then(
        (list) => live && setTemplates(list),
        (error: unknown) => {
          console.error(`${screenRef.current}: could not read the templates`, error);
          if (!live) return;
          setTemplates([]);
          toastRef.current.show({ tone: "danger", title: tRef.current("common:errors.generic"), body: printErrorText(tRef.current, error) });
        },
      );
    return () => {
      live = false;
    };
  }, [screenRef, toastRef, tRef]);

  return templates;
}
