import { motion } from "framer-motion";
import { ChevronDown } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";

export interface DisclosureProps {
  title: ReactNode;
  children?: ReactNode;
  defaultOpen?: boolean;
  /** Given: controlled by the parent. */
  open?: boolean;
  onToggle?: (open: boolean) => void;
  actions?: ReactNode;
}

/** A section whose body opens and closes under a header button. */
export function Disclosure({ title, children, defaultOpen = true, open, onToggle, actions }: DisclosureProps) {
  const tokens = useMotionTokens();
  const bodyId = useId();
  const [own, setOwn] = useState(defaultOpen);
  const isOpen = open ?? own;
  // Fully closed: hidden, so its controls leave the tab order. Fully open: nothing clipped.
  const [settled, setSettled] = useState<"open" | "closed" | "moving">(isOpen ? "open" : "closed");

  const toggle = () => {
    const next = !isOpen;
    if (open === undefined) setOwn(next);
    setSettled("moving");
    onToggle?.(next);
  };

  return (
    <section className="min-w-0">
      <div className="flex min-h-8 items-center gap-2">
        <button
          type="button"
          aria-expanded={isOpen}
          aria-controls={bodyId}
          onClick={toggle}
          className={joinClasses("inline-flex min-w-0 flex-1 items-center gap-1.5 rounded py-1 text-start text-xs font-semibold text-fg-muted hover:text-fg", transitionClass, focusRingClass)}
        >
          <ChevronDown
            aria-hidden="true"
            className={joinClasses("size-3.5 shrink-0 transition-transform duration-base ease-standard", !isOpen && "rotate-90 rtl:-rotate-90")}
          />
          <span className="truncate ny-kicker">{title}</span>
        </button>
        {actions !== undefined && actions !== null && <div className="flex shrink-0 items-center gap-1">{actions}</div>}
      </div>
      <motion.div
        id={bodyId}
        hidden={!isOpen && settled === "closed"}
        initial={false}
        animate={isOpen ? { height: "auto", opacity: 1 } : { height: 0, opacity: 0 }}
        transition={motionTransition("base", "standard", tokens)}
        onAnimationComplete={() => setSettled(isOpen ? "open" : "closed")}
        style={{ overflow: isOpen && settled === "open" ? "visible" : "hidden" }}
      >
        <div className="pt-1 pb-2">{children}</div>
      </motion.div>
    </section>
  );
}
