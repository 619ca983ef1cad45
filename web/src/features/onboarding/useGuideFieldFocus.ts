import { useEffect } from "react";
import { editorStore, fieldPanelSectionsStore } from "@/features/editor";
import type { ShowMeHint } from "@/app/tour";

/**
 * A hint that points at a field's panel opens the panel's "what" section and, once the editor has
 * loaded that template and the field exists, selects the field's first zone (once per hint).
 */
export function useGuideFieldFocus(hint: ShowMeHint | null): void {
  const id = hint?.focus ? hint.id : null;
  const templateId = hint?.focus?.templateId;
  const fieldId = hint?.focus?.fieldId;
  useEffect(() => {
    if (id === null || !templateId || !fieldId) return;
    fieldPanelSectionsStore.getState().setOpen("what", true);
    let done = false;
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
    const stop = editorStore.subscribe(trySelect);
    return stop;
  }, [id, templateId, fieldId]);
}
