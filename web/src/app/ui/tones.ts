// The five tones of feedback, shared by toasts, banners and tags, and what each looks like.
import { CircleCheck, CircleX, Info, OctagonAlert, TriangleAlert, type LucideIcon } from "lucide-react";

export type Tone = "neutral" | "info" | "success" | "warning" | "danger";

export const tones: readonly Tone[] = ["neutral", "info", "success", "warning", "danger"];

/** The icon a toast shows for its tone. */
export const toastToneIcons: Readonly<Record<Tone, LucideIcon>> = {
  neutral: Info,
  info: Info,
  success: CircleCheck,
  warning: TriangleAlert,
  danger: CircleX,
};

/** The icon a banner shows for its tone: as toasts, but danger is an octagon. */
export const bannerToneIcons: Readonly<Record<Tone, LucideIcon>> = { ...toastToneIcons, danger: OctagonAlert };

/** Text in the tone's colour (neutral: the muted text). */
export const toneTextClass: Readonly<Record<Tone, string>> = {
  neutral: "text-fg-muted",
  info: "text-info",
  success: "text-success",
  warning: "text-warning",
  danger: "text-danger",
};

/** A fill in the tone's colour, for stripes and bars (neutral: the strong border). */
export const toneFillClass: Readonly<Record<Tone, string>> = {
  neutral: "bg-border-strong",
  info: "bg-info",
  success: "bg-success",
  warning: "bg-warning",
  danger: "bg-danger",
};

/** The start border of a toast in its tone's colour. */
export const toneStartBorderClass: Readonly<Record<Tone, string>> = {
  neutral: "border-s-fg-subtle",
  info: "border-s-info",
  success: "border-s-success",
  warning: "border-s-warning",
  danger: "border-s-danger",
};

/** Danger is announced at once; everything else waits its turn. */
export function toneRole(tone: Tone): "alert" | "status" {
  return tone === "danger" ? "alert" : "status";
}

/** A tint of the tone with its text colour, for badges (neutral: the sunken surface). */
export const toneTintClass: Readonly<Record<Tone, string>> = {
  neutral: "bg-surface-2 text-fg-muted",
  info: "bg-info/12 text-info",
  success: "bg-success/12 text-success",
  warning: "bg-warning/12 text-warning",
  danger: "bg-danger/12 text-danger",
};
