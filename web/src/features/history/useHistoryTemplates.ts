import { useEffect, useState } from "react";
import type { DeletedTemplate } from "@/app/data/repos/history";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { logReadFailure } from "./loads";

export interface HistoryTemplates {
  templates: Template[];
  deletedTemplates: DeletedTemplate[];
}

const NONE: HistoryTemplates = { templates: [], deletedTemplates: [] };

/** The stored templates and those the history still names after their deletion, read once. */
export function useHistoryTemplates(): HistoryTemplates {
  const [lists, setLists] = useState<HistoryTemplates>(NONE);
  useEffect(() => {
    let live = true;
    const { repos } = getServices();
    // The stored templates come first (the cards' bank tiles); the deleted ones, which only the
    // template filter names, are asked for after them, behind the screen's first lists.
    repos.templates
      .list()
      .then(async (templates) => {
        if (live) setLists({ templates, deletedTemplates: [] });
        const deletedTemplates = await repos.history.deletedTemplates();
        if (live) setLists({ templates, deletedTemplates });
      })
      // The lists only name templates in the filters and on the cards; the screen goes on without them.
      .catch((error: unknown) => logReadFailure(error));
    return () => {
      live = false;
    };
  }, []);
  return lists;
}
