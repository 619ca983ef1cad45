import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { toastToneIcons, toneFillClass, toneStartBorderClass, toneTextClass, toneTintClass, type Tone } from "./tones";

export interface BadgeProps {
  tone?: Tone;
  children?: ReactNode;
  icon?: IconSource;
  className?: string;
}

/** A small tinted label with a square dot, or an icon in its place. */
export function Badge({ tone = "neutral", children, icon, className }: BadgeProps) {
  return (
    <span className={joinClasses("inline-flex h-5 max-w-full shrink-0 items-center gap-1 rounded-sm px-1.5 text-2xs font-semibold whitespace-nowrap", toneTintClass[tone], className)}>
      {icon ? renderIcon(icon, "size-3 shrink-0") : <span aria-hidden="true" className={joinClasses("size-1.5 shrink-0 rounded-[1px]", toneFillClass[tone])} />}
      <span className="truncate">{children}</span>
    </span>
  );
}

export interface ToneTagProps {
  tone?: Tone;
  children?: ReactNode;
  icon?: IconSource;
  className?: string;
}

/** A bordered tag with a stripe and the icon of its tone at the start. */
export function ToneTag({ tone = "neutral", children, icon, className }: ToneTagProps) {
  return (
    <span
      className={joinClasses(
        "inline-flex h-6 max-w-full shrink-0 items-center gap-1.5 rounded-sm border border-s-3 border-border bg-raised ps-1.5 pe-2 text-xs font-medium whitespace-nowrap text-fg",
        toneStartBorderClass[tone],
        className,
      )}
    >
      {renderIcon(icon ?? toastToneIcons[tone], joinClasses("size-3.5 shrink-0", toneTextClass[tone]))}
      <span className="truncate">{children}</span>
    </span>
  );
}
