import { motion } from "framer-motion";
import { useContext, type ReactElement } from "react";
import { focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";
import { renderIcon, type IconSource } from "../ui/icon";
import { Tooltip } from "../ui/Tooltip";
import { IconRailContext } from "./iconRail";

export interface NavButtonProps {
  icon: IconSource;
  label: string;
  active: boolean;
  onClick: () => void;
  badge?: ReactElement;
}

/** One rail entry; the active one carries the rail's single sliding marker. */
export function NavButton({ icon, label, active, onClick, badge }: NavButtonProps) {
  const iconsOnly = useContext(IconRailContext);
  const tokens = useMotionTokens();
  const button = (
    <button
      type="button"
      onClick={onClick}
      aria-current={active ? "page" : undefined}
      aria-label={iconsOnly ? label : undefined}
      className={joinClasses(
        "relative flex h-8 items-center rounded text-sm",
        iconsOnly ? "w-10 justify-center self-center" : "w-full gap-2.5 px-2.5",
        active ? "bg-rail-hover/8 font-medium text-rail-active" : "text-rail-fg hover:bg-rail-hover/6 hover:text-rail-active",
        transitionClass,
        focusRingClass,
      )}
    >
      {active && (
        <motion.span
          layoutId="rail-marker"
          data-rail-marker=""
          className="absolute inset-y-1 start-0 w-[3px] rounded-full bg-rail-accent"
          transition={motionTransition("slow", "emphasized", tokens)}
        />
      )}
      {renderIcon(icon, "size-4 shrink-0")}
      {!iconsOnly && <span className="min-w-0 flex-1 truncate text-start">{label}</span>}
      {badge && (iconsOnly ? <span className="absolute -top-1 -end-1">{badge}</span> : <span className="shrink-0">{badge}</span>)}
    </button>
  );
  return iconsOnly ? (
    <Tooltip content={label} side="end">
      {button}
    </Tooltip>
  ) : (
    button
  );
}

