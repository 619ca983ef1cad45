// The tones of small status dots and boxes, and what each looks like.

export type StatusTone = "ok" | "info" | "warn" | "muted";

export interface StatusToneLook {
  /** A box: tint, text and, for muted, a hairline ring. */
  box: string;
  dot: string;
}

export const statusTones: Readonly<Record<StatusTone, StatusToneLook>> = {
  ok: { box: "bg-success/12 text-success", dot: "bg-success" },
  info: { box: "bg-info/12 text-info", dot: "bg-info" },
  warn: { box: "bg-warning/12 text-warning", dot: "bg-warning" },
  muted: { box: "bg-surface-2 text-fg-muted ring-1 ring-border ring-inset", dot: "bg-fg-subtle" },
};
