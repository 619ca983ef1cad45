import { Upload } from "lucide-react";
import { useRef, useState, type DragEvent, type ReactNode } from "react";
import { joinClasses, transitionClass } from "../theme";
import { Button } from "./Button";
import { renderIcon, type IconSource } from "./icon";

export interface DropZoneProps {
  onFiles: (files: File[]) => void;
  /** File types the browse dialog offers (the input's `accept`). */
  accept?: string;
  multiple?: boolean;
  label?: ReactNode;
  hint?: ReactNode;
  icon?: IconSource;
  browseLabel: string;
  disabled?: boolean;
  /** Given: the browse button calls it (the host's own file dialog) instead of the page's. */
  onBrowse?: () => void;
  id?: string;
}

/** The files a drop hands over: all of them when several are allowed, else the first. */
export function droppedFiles(files: readonly File[], multiple: boolean): File[] {
  return multiple ? [...files] : files.slice(0, 1);
}

const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes("Files");

/** An area that takes files dropped on it, with a button to browse for them. */
export function DropZone({ onFiles, accept, multiple = false, label, hint, icon = Upload, browseLabel, disabled = false, onBrowse, id }: DropZoneProps) {
  const input = useRef<HTMLInputElement | null>(null);
  // Entries and exits of nested elements are counted, so the mark does not flicker.
  const depth = useRef(0);
  const [over, setOver] = useState(false);

  const reset = () => {
    depth.current = 0;
    setOver(false);
  };

  return (
    <div
      id={id}
      data-drop-zone=""
      data-drag-over={over || undefined}
      aria-disabled={disabled || undefined}
      className={joinClasses(
        "flex flex-col items-center justify-center gap-2 rounded-lg border border-dashed px-4 py-6 text-center",
        over ? "border-accent bg-accent/6" : "border-border-strong bg-surface",
        disabled && "opacity-50",
        transitionClass,
      )}
      onDragEnter={(event) => {
        if (disabled || !carriesFiles(event)) return;
        event.preventDefault();
        depth.current += 1;
        setOver(true);
      }}
      onDragOver={(event) => {
        if (disabled || !carriesFiles(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
      }}
      onDragLeave={() => {
        if (depth.current === 0) return;
        depth.current -= 1;
        if (depth.current === 0) setOver(false);
      }}
      onDrop={(event) => {
        event.preventDefault();
        reset();
        if (disabled) return;
        const files = droppedFiles(Array.from(event.dataTransfer?.files ?? []), multiple);
        if (files.length > 0) onFiles(files);
      }}
    >
      <span className={joinClasses("text-fg-subtle transition-transform duration-base ease-standard", over && "scale-110 text-accent")}>{renderIcon(icon, "size-7")}</span>
      {label !== undefined && label !== null && <div className="text-sm font-medium text-fg">{label}</div>}
      {hint !== undefined && hint !== null && <div className="max-w-sm text-xs text-fg-subtle">{hint}</div>}
      <Button size="sm" variant="secondary" disabled={disabled} onClick={() => (onBrowse ? onBrowse() : input.current?.click())}>
        {browseLabel}
      </Button>
      {!onBrowse && (
        <input
          ref={input}
          type="file"
          hidden
          tabIndex={-1}
          accept={accept}
          multiple={multiple}
          disabled={disabled}
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            // Cleared, so choosing the same file again is a change too.
            event.target.value = "";
            if (files.length > 0) onFiles(droppedFiles(files, multiple));
          }}
        />
      )}
    </div>
  );
}
