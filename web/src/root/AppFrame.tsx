import { AnimatePresence, motion } from "framer-motion";
import type { ReactElement, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { joinClasses, motionTransition, useMotionTokens } from "../app/theme";
import { IconRailContext } from "../app/shell/iconRail";
import { railModeFor, type NavMode } from "../app/shell/navigation";
import { useWindowWidthClass } from "../app/shell/useWindowWidthClass";

export interface AppFrameProps {
  nav: ReactNode;
  header: ReactNode;
  children: ReactNode;
  brand?: ReactNode;
  /** Shown under the rail entries in the full rail only. */
  navFooter?: ReactNode;
  navMode?: NavMode;
  /** A full-width row above everything. */
  strip?: ReactNode;
  banner?: ReactElement | null;
}

const railWidths = { full: "13rem", icons: "3.5rem" } as const;

/** The window's frame: rail, header, banner row and the scrolling main area. */
export function AppFrame({ nav, header, children, brand, navFooter, navMode = "auto", strip, banner }: AppFrameProps) {
  const { t } = useTranslation();
  const widthClass = useWindowWidthClass();
  const tokens = useMotionTokens();
  // The shell has already folded the editor rule into `navMode`; "auto" here is the width alone.
  const rail = railModeFor(navMode, false, widthClass);
  const iconsOnly = rail === "icons";
  return (
    <div className="grid h-full w-full grid-cols-[auto_minmax(0,1fr)] grid-rows-[auto_auto_auto_minmax(0,1fr)] bg-bg" data-frame="">
      {strip && <div className="col-span-2 row-start-1">{strip}</div>}
      <motion.aside
        data-rail={rail}
        initial={false}
        animate={{ width: railWidths[rail] }}
        transition={motionTransition("slow", "emphasized", tokens)}
        className="col-start-1 row-span-3 row-start-2 flex min-h-0 flex-col overflow-x-hidden overflow-y-auto border-e border-rail-border bg-rail"
      >
        <IconRailContext.Provider value={iconsOnly}>
          {brand && <div className={joinClasses("flex h-11 shrink-0 items-center", iconsOnly ? "justify-center" : "px-4")}><div className="flex h-8 items-center">{brand}</div></div>}
          <nav aria-label={t("nav.main")} className={joinClasses("flex min-h-0 flex-1 flex-col gap-0.5 pb-2", iconsOnly ? "items-stretch px-1" : "px-2")}>
            {nav}
          </nav>
          {!iconsOnly && navFooter && <div className="flex shrink-0 flex-col gap-2 border-t border-rail-border px-3 py-3">{navFooter}</div>}
        </IconRailContext.Provider>
      </motion.aside>
      <header className="col-start-2 row-start-2 flex h-11 min-w-0 items-center gap-3 border-b border-border bg-surface px-4">{header}</header>
      <div className="col-start-2 row-start-3 min-w-0">
        <AnimatePresence mode="wait" initial={false}>
          {banner && (
            <motion.div
              key={banner.key ?? "banner"}
              initial={{ opacity: 0, height: 0 }}
              animate={{ opacity: 1, height: "auto" }}
              exit={{ opacity: 0, height: 0 }}
              transition={motionTransition("base", "standard", tokens)}
              className="overflow-hidden"
              data-banner-row=""
            >
              {banner}
            </motion.div>
          )}
        </AnimatePresence>
      </div>
      <main className="col-start-2 row-start-4 min-h-0 min-w-0 overflow-auto">{children}</main>
    </div>
  );
}
