import { useEffect } from "react";
import type { ShowMeHint } from "@/app/tour";

/**
 * A hint that points at a field's panel opens the panel's "what" section and, once the editor has
 * loaded that template and the field exists, selects the field's first zone (once per hint). The
 * editor's stores come with the editor's own chunk, which the hint's page loads anyway.
 */
export function useGuideFieldFocus(hint: ShowMeHint | null): void {
  const id = hint?.focus ? hint.id : null;
  const templateId = hint?.focus?.templateId;
  const fieldId = hint?.focus?.fieldId;
  useEffect(() => {
    if (id === null || !templateId || !fieldId) return;
    let done = false;
    let stop = () => {};
    void import("@/features/editor").then(({ editorStore, fieldPanelSectionsStore }) => {
      if (done) return;
      fieldPanelSectionsStore.getState().setOpen("what", true);
      const trySelect = () => {
        if (done) return;
        const { template, selection, select } = editorStore.getState();
        if (template?.id !== templateId) return;
        const field = template.fields.find((candidate) => candidate.id === fieldId);
        if (!field) return;
        done = true;
        const first = selection[0];
        if (selection.length === 1 && first?.fieldId === fieldId && first.zoneIndex === 0) return;
        select({ fieldId, zoneIndex: 0 });
      };
      trySelect();
      stop = editorStore.subscribe(trySelect);
    });
    return () => {
      done = true;
      stop();
    };
  }, [id, templateId, fieldId]);
}
