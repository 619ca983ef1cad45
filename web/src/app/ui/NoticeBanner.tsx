import { motion } from "framer-motion";
import { X } from "lucide-react";
import { useEffect, useRef, useState, type AriaRole, type ReactNode } from "react";
import { focusRingClass, iconPressClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { useReducedMotionTokens } from "./overlay";
import { bannerToneIcons, toneFillClass, toneRole, toneTextClass, type Tone } from "./tones";

export interface NoticeBannerProps {
  tone?: Tone;
  title?: ReactNode;
  body?: ReactNode;
  action?: ReactNode;
  icon?: IconSource;
  emphasis?: "soft" | "solid";
  compact?: boolean;
  placement?: "bar" | "inline";
  /** 0..1: a bar along the bottom showing what is left. */
  remaining?: number;
  /** Each change after the first render flashes the banner once. */
  pulseKey?: string | number;
  onDismiss?: () => void;
  dismissLabel?: string;
  /** "none": not announced; otherwise the given role, or alert for danger and status for the rest. */
  role?: AriaRole | "none";
}

const barTints: Readonly<Record<Tone, string>> = {
  neutral: "bg-surface-2",
  info: "bg-info/7",
  success: "bg-success/7",
  warning: "bg-warning/9",
  danger: "bg-danger/8",
};

const inlineBorders: Readonly<Record<Tone, string>> = {
  neutral: "border-border-strong",
  info: "border-info/30",
  success: "border-success/30",
  warning: "border-warning/35",
  danger: "border-danger/35",
};

const solidColours: Readonly<Record<Tone, string>> = {
  neutral: "bg-fg text-bg",
  success: "bg-fg text-bg",
  warning: "bg-fg text-bg",
  info: "bg-accent text-accent-contrast",
  danger: "bg-danger text-danger-contrast",
};

const pulseFlash = { opacity: [0, 0.22, 0] };

/** Counts changes of `key` after the first render. */
function usePulseCount(key: string | number | undefined): number {
  const first = useRef(key);
  const [count, setCount] = useState(0);
  useEffect(() => {
    if (key !== first.current) {
      first.current = key;
      setCount((n) => n + 1);
    }
  }, [key]);
  return count;
}

/** A notice across a screen (or inside a section) in one of the five tones. */
export function NoticeBanner({
  tone = "neutral",
  title,
  body,
  action,
  icon,
  emphasis = "soft",
  compact = false,
  placement = "bar",
  remaining,
  pulseKey,
  onDismiss,
  dismissLabel,
  role,
}: NoticeBannerProps) {
  const tokens = useMotionTokens();
  const reduced = useReducedMotionTokens();
  const pulses = usePulseCount(pulseKey);
  const announced = role === "none" ? undefined : (role ?? toneRole(tone));
  const iconElement = renderIcon(icon ?? bannerToneIcons[tone], "size-4 shrink-0");
  const solid = emphasis === "solid";
  const bar = placement === "bar";
  const fraction = remaining === undefined || !Number.isFinite(remaining) ? null : Math.min(1, Math.max(0, remaining));

  const dismiss =
    onDismiss && dismissLabel ? (
      <button
        type="button"
        aria-label={dismissLabel}
        title={dismissLabel}
        onClick={onDismiss}
        className={joinClasses(
          "inline-flex size-6 shrink-0 items-center justify-center rounded opacity-70 hover:opacity-100",
          solid ? "hover:bg-current/15" : "hover:bg-fg/8",
          focusRingClass,
          transitionClass,
          iconPressClass,
        )}
      >
        <X className="size-3.5" aria-hidden="true" />
      </button>
    ) : null;

  const extras = (
    <>
      {fraction !== null && (
        <div
          aria-hidden="true"
          data-banner-remaining={fraction}
          className={joinClasses("absolute inset-x-0 bottom-0 h-0.5 origin-left transition-transform duration-slow ease-standard rtl:origin-right", solid ? "bg-current/60" : toneFillClass[tone])}
          style={{ transform: `scaleX(${fraction})` }}
        />
      )}
      {pulses > 0 && !reduced && (
        <motion.div
          key={pulses}
          aria-hidden="true"
          className={joinClasses("pointer-events-none absolute inset-0", toneFillClass[tone])}
          initial={{ opacity: 0 }}
          animate={pulseFlash}
          transition={{ duration: 0.7, times: [0, 0.2, 1] }}
        />
      )}
    </>
  );

  let content: ReactNode;
  if (solid) {
    content = (
      <div className={joinClasses("relative flex items-center justify-center gap-2 px-3 text-xs font-semibold ny-kicker", compact ? "h-6" : "h-8", solidColours[tone])}>
        {iconElement}
        {title !== undefined && title !== null && <span className="truncate">{title}</span>}
        {body !== undefined && body !== null && <span className="truncate font-medium opacity-85">{body}</span>}
        {action}
        {dismiss}
        {extras}
      </div>
    );
  } else if (bar) {
    content = (
      <div className={joinClasses("relative flex items-center gap-2 border-b border-border ps-4 pe-2 text-sm", compact ? "min-h-7 py-0.5" : "min-h-10 py-1.5", barTints[tone])}>
        <span aria-hidden="true" className={joinClasses("absolute inset-y-0 start-0 w-[3px] animate-ny-stroke-y", toneFillClass[tone])} />
        <span className={toneTextClass[tone]}>{iconElement}</span>
        <p className="m-0 min-w-0 flex-1 break-words">
          {title !== undefined && title !== null && <span className="font-semibold">{title}</span>}
          {title !== undefined && title !== null && body !== undefined && body !== null && " "}
          {body !== undefined && body !== null && <span className="text-fg-muted">{body}</span>}
        </p>
        {action !== undefined && action !== null && <div className="flex shrink-0 flex-wrap items-center gap-1.5">{action}</div>}
        {dismiss}
        {extras}
      </div>
    );
  } else {
    content = (
      <div className={joinClasses("relative flex gap-2.5 overflow-hidden rounded-md border text-sm", compact ? "px-2.5 py-1.5" : "px-3 py-2.5", inlineBorders[tone], barTints[tone])}>
        <span className={joinClasses("mt-0.5", toneTextClass[tone])}>{iconElement}</span>
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          {title !== undefined && title !== null && <div className="font-semibold break-words">{title}</div>}
          {body !== undefined && body !== null && <div className="break-words text-fg-muted">{body}</div>}
          {action !== undefined && action !== null && <div className="mt-1.5 flex flex-wrap items-center gap-1.5">{action}</div>}
        </div>
        {dismiss && <div className="-me-1 -mt-0.5">{dismiss}</div>}
        {extras}
      </div>
    );
  }

  const common = { role: announced, "data-tone": tone, "data-banner": placement } as const;
  if (bar) {
    return (
      <motion.div
        {...common}
        className="overflow-hidden"
        initial={{ height: 0 }}
        animate={{ height: "auto", transition: motionTransition("slow", "emphasized", tokens) }}
        exit={{ height: 0, transition: motionTransition("fast", "standard", tokens) }}
      >
        {content}
      </motion.div>
    );
  }
  return <div {...common}>{content}</div>;
}
