import { useEffect, useRef, useState } from "react";
import type { DeletedTemplate } from "@/app/data/repos/history";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { logReadFailure } from "./loads";

export interface HistoryTemplates {
  templates: Template[];
  deletedTemplates: DeletedTemplate[];
}

/**
 * The stored templates (read when the screen mounts, unless `first` already asks for them, or
 * `firstNow` holds its answer) and those the history still names after their deletion, read once
 * `listsRead` first holds: that read scans every cheque, and on the page's one statement queue it
 * would otherwise hold up the screen's first lists. Only the template filter names the deleted ones.
 */
export function useHistoryTemplates(listsRead = true, first: Promise<Template[]> | null = null, firstNow: Template[] | null = null): HistoryTemplates {
  const [templates, setTemplates] = useState<Template[]>(() => firstNow ?? []);
  const [deletedTemplates, setDeletedTemplates] = useState<DeletedTemplate[]>([]);
  const firstRef = useRef(first);
  const arrived = useRef(firstNow !== null);

  useEffect(() => {
    if (arrived.current) return;
    let live = true;
    (firstRef.current ?? getServices().repos.templates.list())
      .then((list) => live && setTemplates(list))
      // The lists only name templates in the filters and on the cards; the screen goes on without them.
      .catch((error: unknown) => logReadFailure(error));
    return () => {
      live = false;
    };
  }, []);

  const asked = useRef(false);
  useEffect(() => {
    if (!listsRead || asked.current) return;
    asked.current = true;
    getServices()
      .repos.history.deletedTemplates()
      .then(setDeletedTemplates)
      .catch((error: unknown) => logReadFailure(error));
  }, [listsRead]);

  return { templates, deletedTemplates };
}
