import { CircleHelp, ListChecks, Printer, Route } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { NavButton } from "@/app/shell/NavButton";
import { Menu, type MenuItem } from "@/app/ui/Menu";
import { openLoadingHelp } from "./loadingHelp";
import { useHelpActions } from "./useHelpActions";

const FOCUS_FRAMES = 30;
const railIcon = <CircleHelp size={16} strokeWidth={1.75} className="size-4 shrink-0" />;

/** The rail's help entry: restart the tour, bring the guide back, or see how to load a cheque. */
export function HelpMenu() {
  const { t } = useTranslation("help");
  const { restartTour, showGuide } = useHelpActions();
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement | null>(null);

  // The menu places itself before it takes focus; keep handing focus to its first item meanwhile.
  useEffect(() => {
    if (!open) return;
    let frames = 0;
    let frame: number | null = null;
    const tryFocus = () => {
      frame = null;
      const menu = document.querySelector<HTMLElement>('[role="menu"]');
      if (menu && menu.contains(document.activeElement)) return;
      menu?.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])')?.focus({ preventScroll: true });
      frames += 1;
      if (frames < FOCUS_FRAMES) frame = requestAnimationFrame(tryFocus);
    };
    frame = requestAnimationFrame(tryFocus);
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [open]);

  const items: MenuItem[] = [
    { id: "restartTour", label: t("menu.restartTour"), icon: Route, onSelect: restartTour },
    { id: "showGuide", label: t("menu.showGuide"), icon: ListChecks, onSelect: showGuide },
    { id: "loading", label: t("menu.loading"), icon: Printer, onSelect: openLoadingHelp },
  ];

  return (
    <div ref={wrapper} data-tour="help" className="flex justify-center">
      <NavButton icon={railIcon} label={t("label")} active={false} onClick={() => setOpen((was) => !was)} />
      <Menu items={items} open={open} onOpenChange={setOpen} anchor={wrapper.current} align="start" />
    </div>
  );
}
