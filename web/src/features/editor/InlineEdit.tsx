import { useLayoutEffect, useRef, useState } from "react";
import { fontStyle } from "@/app/cheque/surfaceStyles";
import type { Field } from "@/app/model/template";
import { fieldPivot, zoneCss } from "./angles";
import { editorStore } from "./editorStore";
import type { ZoneRef } from "./zoneRef";

/**
 * The input over a zone that edits in place what a text field shows: a fixed text's words, or
 * another field's sample. Enter or leaving keeps the text, Escape drops it; the field's own ink
 * hides while the input stands over it.
 */
export function InlineEdit({ refZone, field, label, onClose, sheet }: { refZone: ZoneRef; field: Field; label: string; onClose: () => void; sheet: HTMLElement | null }) {
  const zone = field.zones[refZone.zoneIndex]!;
  const initial = field.source.kind === "fixed" ? field.source.value : (field.sample ?? "");
  const [text, setText] = useState(initial);
  const done = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    inputRef.current?.focus({ preventScroll: true });
    const ink = sheet?.querySelector<HTMLElement>(`[data-field-render="${CSS.escape(field.id)}"]`);
    if (!ink) return;
    const before = ink.style.visibility;
    ink.style.visibility = "hidden";
    return () => {
      ink.style.visibility = before;
    };
  }, [field.id, sheet]);

  const close = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit && text !== initial) {
      const state = editorStore.getState();
      if (field.source.kind === "fixed") state.updateField(field.id, { source: { ...field.source, value: text } });
      else state.updateField(field.id, { sample: text });
    }
    onClose();
  };

  const align = field.align === "center" ? "center" : field.align === "end" ? "end" : "start";
  const dir = field.dir === "auto" ? "auto" : field.dir === "lang" ? (field.lang === "ar" ? "rtl" : "ltr") : field.dir;
  return (
    <input
      ref={inputRef}
      className="tq-inline-edit"
      aria-label={label}
      value={text}
      dir={dir}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") {
          e.preventDefault();
          close(true);
        } else if (e.key === "Escape") {
          e.preventDefault();
          close(false);
        }
      }}
      onPointerDown={(e) => e.stopPropagation()}
      onBlur={() => close(true)}
      style={{
        position: "absolute",
        ...zoneCss(zone, field.rotation, fieldPivot(field)),
        ...fontStyle(field.font),
        caretColor: field.font.color,
        textAlign: align,
      }}
    />
  );
}
