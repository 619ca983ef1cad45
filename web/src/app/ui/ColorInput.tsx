import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { focusRingClass, joinClasses, transitionClass } from "../theme";
import { completeHexColour, normalizeHexColour } from "./colour";
import { bareInputClass, fieldFrame } from "./fieldClasses";

export interface ColorInputProps {
  /** "#rrggbb" in lower case. */
  value: string;
  onChange: (colour: string) => void;
  swatches?: readonly string[];
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
}

/** A colour: the platform's picker behind a swatch, a hexadecimal field and optional swatches. */
export function ColorInput({ value, onChange, swatches, invalid, id, name, disabled, ariaLabel }: ColorInputProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState<string | null>(null);
  const focused = useRef(false);
  // While the field has focus the typed text stands; otherwise the value shows.
  const text = typed ?? value;
  const current = normalizeHexColour(value);

  const report = (colour: string | null) => {
    if (colour !== null && colour !== current) onChange(colour);
  };

  const commit = () => {
    const colour = normalizeHexColour(text);
    report(colour);
    setTyped(focused.current ? (colour ?? value) : null);
  };

  return (
    <div className="flex flex-wrap items-center gap-2">
      <div className={fieldFrame({ invalid, disabled, className: "w-[7.5rem] ps-1" })} dir="ltr">
        <label className={joinClasses("relative size-5 shrink-0 cursor-pointer overflow-hidden rounded-sm border border-border-strong", focusRingClass, "focus-within:ring-2 focus-within:ring-focus")} style={{ backgroundColor: current ?? "transparent" }}>
          <input
            type="color"
            value={current ?? "#000000"}
            disabled={disabled}
            aria-label={t("colour.pick")}
            className="absolute inset-0 size-full cursor-pointer opacity-0"
            onChange={(event) => report(event.target.value.toLowerCase())}
          />
        </label>
        <input
          id={id}
          name={name}
          type="text"
          dir="ltr"
          maxLength={7}
          spellCheck={false}
          autoComplete="off"
          disabled={disabled}
          aria-label={ariaLabel ?? t("colour.code")}
          aria-invalid={invalid || undefined}
          value={text}
          className={joinClasses(bareInputClass, "font-mono tabular-nums")}
          onFocus={() => {
            focused.current = true;
            setTyped(value);
          }}
          onChange={(event) => {
            setTyped(event.target.value);
            report(completeHexColour(event.target.value));
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
          }}
          onBlur={() => {
            focused.current = false;
            commit();
          }}
        />
      </div>
      {swatches && swatches.length > 0 && (
        <div className="flex flex-wrap items-center gap-1" dir="ltr">
          {swatches.map((swatch) => {
            const colour = normalizeHexColour(swatch) ?? swatch;
            return (
              <button
                key={swatch}
                type="button"
                aria-label={colour}
                title={colour}
                aria-pressed={colour === current}
                disabled={disabled}
                onClick={() => report(colour)}
                className={joinClasses(
                  "size-5 rounded-sm border",
                  colour === current ? "border-accent ring-2 ring-accent/40" : "border-border-strong",
                  transitionClass,
                  focusRingClass,
                  "disabled:opacity-50",
                )}
                style={{ backgroundColor: colour }}
              />
            );
          })}
        </div>
      )}
    </div>
  );
}
