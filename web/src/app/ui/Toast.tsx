import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { X } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { directionOf, focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";
import { leavingProps, Portal } from "./overlay";
import { toastToneIcons, toneFillClass, toneRole, toneStartBorderClass, toneTextClass, type Tone } from "./tones";

/** What `show` takes. */
export interface Toast {
  tone?: Tone;
  title: ReactNode;
  body?: ReactNode;
  /** Default 4000; 0 or less keeps the toast until it is closed. */
  durationMs?: number;
  action?: { label: string; onClick: () => void };
}

export interface ShownToast extends Toast {
  id: string;
}

export interface ToastApi {
  show(toast: Toast): string;
  dismiss(id: string): void;
}

export const DEFAULT_TOAST_MS = 4000;

const ToastContext = createContext<ToastApi | null>(null);

/** The toast functions of the nearest provider. */
export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error("useToast() must be used inside a <ToastProvider>.");
  return api;
}

/** How far above the window's bottom edge the toasts must stay, in pixels. */
const ToastClearanceContext = createContext<((px: number) => void) | null>(null);

/** Space between the toasts and a bar they keep clear of. */
const CLEARANCE_GAP_PX = 8;

/**
 * Keeps the toasts above the element (a screen's bar of actions along the bottom edge) while it is
 * shown, so a message never covers the buttons that move on.
 */
export function useToastClearance(ref: RefObject<HTMLElement | null>): void {
  const setClearance = useContext(ToastClearanceContext);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || !setClearance) return;
    const measure = () => setClearance(Math.max(0, window.innerHeight - element.getBoundingClientRect().top + CLEARANCE_GAP_PX));
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    window.addEventListener("resize", measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", measure);
      setClearance(0);
    };
  }, [ref, setClearance]);
}

export interface ToastProviderProps {
  children?: ReactNode;
  closeLabel: string;
}

/** Holds the page's toasts and shows them stacked at the bottom end corner of the window. */
export function ToastProvider({ children, closeLabel }: ToastProviderProps) {
  const [toasts, setToasts] = useState<ShownToast[]>([]);
  const [clearance, setClearance] = useState(0);
  const counter = useRef(0);
  const dismiss = useCallback((id: string) => setToasts((list) => list.filter((toast) => toast.id !== id)), []);
  const show = useCallback((toast: Toast) => {
    counter.current += 1;
    const id = `toast-${counter.current}`;
    setToasts((list) => [...list, { ...toast, id }]);
    return id;
  }, []);
  const api = useMemo<ToastApi>(() => ({ show, dismiss }), [show, dismiss]);

  return (
    <ToastContext.Provider value={api}>
      <ToastClearanceContext.Provider value={setClearance}>{children}</ToastClearanceContext.Provider>
      <Portal>
        <div
          data-toast-stack=""
          className="pointer-events-none fixed end-4 bottom-4 z-70 flex w-[20rem] max-w-[calc(100vw-2rem)] flex-col gap-2"
          style={clearance > 0 ? { bottom: `max(1rem, ${clearance}px)` } : undefined}
        >
          <AnimatePresence initial={false}>
            {toasts.map((toast) => (
              <ToastCard key={toast.id} toast={toast} closeLabel={closeLabel} onDismiss={dismiss} />
            ))}
          </AnimatePresence>
        </div>
      </Portal>
    </ToastContext.Provider>
  );
}

function ToastCard({ toast, closeLabel, onDismiss }: { toast: ShownToast; closeLabel: string; onDismiss: (id: string) => void }) {
  const tokens = useMotionTokens();
  const present = useIsPresent();
  const tone = toast.tone ?? "neutral";
  const duration = toast.durationMs ?? DEFAULT_TOAST_MS;
  const timed = duration > 0;
  const [resting, setResting] = useState(false);
  // Each time the pointer leaves, the full duration (and the bar) starts again.
  const [round, setRound] = useState(0);
  const Icon = toastToneIcons[tone];
  // Enters from (and leaves towards) the end edge of the window.
  const shift = directionOf() === "rtl" ? -24 : 24;

  useEffect(() => {
    if (!timed || resting) return;
    const timer = window.setTimeout(() => onDismiss(toast.id), duration);
    return () => window.clearTimeout(timer);
  }, [timed, resting, round, duration, toast.id, onDismiss]);

  return (
    <motion.div
      layout
      role={toneRole(tone)}
      aria-atomic="true"
      data-toast={toast.id}
      data-tone={tone}
      data-leaving={present ? undefined : ""}
      {...leavingProps(!present)}
      className={joinClasses(
        "pointer-events-auto relative flex items-start gap-2 overflow-hidden rounded-md border-s-[3px] bg-toast py-2.5 ps-3 pe-1.5 text-sm text-toast-fg shadow-lg",
        toneStartBorderClass[tone],
      )}
      initial={{ opacity: 0, x: shift }}
      animate={{ opacity: 1, x: 0, transition: motionTransition("base", "emphasized", tokens) }}
      exit={{ opacity: 0, x: shift, transition: motionTransition("fast", "standard", tokens) }}
      transition={motionTransition("base", "standard", tokens)}
      onPointerEnter={() => setResting(true)}
      onPointerLeave={() => {
        setResting(false);
        setRound((n) => n + 1);
      }}
    >
      <Icon className={joinClasses("mt-0.5 size-4 shrink-0", tone === "neutral" ? "opacity-80" : toneTextClass[tone])} aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <div className="font-medium break-words">{toast.title}</div>
        {toast.body !== undefined && toast.body !== null && toast.body !== "" && <div className="mt-0.5 text-xs break-words opacity-80">{toast.body}</div>}
        {toast.action && (
          <button
            type="button"
            className={joinClasses("mt-1.5 rounded text-xs font-semibold text-toast-action hover:underline", focusRingClass, transitionClass)}
            onClick={() => {
              toast.action?.onClick();
              onDismiss(toast.id);
            }}
          >
            {toast.action.label}
          </button>
        )}
      </div>
      <button
        type="button"
        aria-label={closeLabel}
        title={closeLabel}
        className={joinClasses("inline-flex size-6 shrink-0 items-center justify-center rounded opacity-70 hover:bg-toast-fg/10 hover:opacity-100", focusRingClass, transitionClass)}
        onClick={() => onDismiss(toast.id)}
      >
        <X className="size-3.5" aria-hidden="true" />
      </button>
      {timed && (
        <div
          key={round}
          aria-hidden="true"
          data-toast-bar=""
          className={joinClasses("absolute inset-x-0 bottom-0 h-0.5 opacity-70", toneFillClass[tone], !resting && "animate-ny-drain")}
          style={{ animationDuration: `${duration}ms` }}
        />
      )}
    </motion.div>
  );
}
