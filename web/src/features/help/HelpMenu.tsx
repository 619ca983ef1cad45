import { CircleHelp, ListChecks, Printer, Route } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { NavButton } from "@/app/shell/NavButton";
import { focusUntilInside } from "@/app/ui/focus";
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
  const menuId = useId();

  // The menu places itself before it takes focus; keep handing focus to its first item meanwhile.
  useEffect(() => {
    if (!open) return;
    const menu = () => document.getElementById(menuId);
    const firstItem = () => menu()?.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])');
    return focusUntilInside(menu, firstItem, { frames: FOCUS_FRAMES, firstNow: false });
  }, [open, menuId]);

  const items: MenuItem[] = [
    { id: "restartTour", label: t("menu.restartTour"), icon: Route, onSelect: restartTour },
    { id: "showGuide", label: t("menu.showGuide"), icon: ListChecks, onSelect: showGuide },
    { id: "loading", label: t("menu.loading"), icon: Printer, onSelect: openLoadingHelp },
  ];

  return (
    <div ref={wrapper} data-tour="help" className="flex justify-center">
      <NavButton icon={railIcon} label={t("label")} active={false} onClick={() => setOpen((was) => !was)} />
      <Menu id={menuId} items={items} open={open} onOpenChange={setOpen} anchor={wrapper.current} align="start" />
    </div>
  );
}
