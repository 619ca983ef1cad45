import { Ellipsis } from "lucide-react";
import { forwardRef, useCallback, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { directionOf, disabledClass, focusRingClass, joinClasses, pressClass, transitionClass } from "../theme";
import { IconButton } from "./Button";
import { renderIcon, type IconSource } from "./icon";
import { MenuPopup, menuTriggerKey, type MenuFocus, type MenuItem } from "./Menu";
import { applyRovingMove, rovingMove } from "./roving";
import { chooseToolbarLayout, type ToolbarLayout } from "./toolbarLayout";
import { useLatest } from "./useLatest";

export interface ToolbarItem {
  id: string;
  label: string;
  icon: IconSource;
  onClick?: () => void;
  /** Shows the label next to the icon when there is room. */
  showLabel?: boolean;
  /** Lower is hidden first (default 0). */
  priority?: number;
  separatorBefore?: boolean;
  disabled?: boolean;
  /** Given: a toggle, announced as pressed while true. */
  active?: boolean;
  danger?: boolean;
}

export interface OverflowToolbarProps {
  items: readonly ToolbarItem[];
  moreLabel?: string;
  ariaLabel?: string;
  /** Elements after the toolbar. */
  trailing?: ReactNode;
}

const labelledClass = joinClasses(
  "inline-flex h-7 shrink-0 items-center gap-1.5 rounded px-2 text-sm font-medium whitespace-nowrap select-none",
  transitionClass,
  focusRingClass,
  pressClass,
  disabledClass,
);

interface ToolbarButtonProps {
  item: ToolbarItem;
  labelled: boolean;
  tabIndex?: number;
  onFocus?: () => void;
}

const ToolbarButton = forwardRef<HTMLButtonElement, ToolbarButtonProps>(function ToolbarButton({ item, labelled, tabIndex, onFocus }, ref) {
  const common = { "data-toolbar-item": item.id, tabIndex, onFocus, onClick: item.onClick, disabled: item.disabled };
  if (!labelled) {
    return <IconButton ref={ref} {...common} icon={item.icon} label={item.label} active={item.active} tone={item.danger ? "danger" : "default"} />;
  }
  return (
    <button
      ref={ref}
      type="button"
      {...common}
      aria-pressed={item.active === undefined ? undefined : item.active}
      className={joinClasses(
        labelledClass,
        item.danger ? "text-danger hover:bg-danger/10" : item.active ? "bg-accent/12 text-accent hover:bg-accent/18" : "text-fg-muted hover:bg-surface-2 hover:text-fg",
      )}
    >
      {renderIcon(item.icon, "size-4 shrink-0")}
      {item.label}
    </button>
  );
});

const Separator = () => <span aria-hidden="true" data-toolbar-separator="" className="mx-1 h-4 w-px shrink-0 bg-border" />;

function outerWidth(element: Element | null): number {
  if (!element) return 0;
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().width + (parseFloat(style.marginLeft) || 0) + (parseFloat(style.marginRight) || 0);
}

const allLabelled = (items: readonly ToolbarItem[]): ToolbarLayout => ({ withLabels: true, visible: items.map((item) => item.id), hidden: [] });

/**
 * A toolbar that shrinks to fit: labels go first, then the lowest-priority items move into a
 * "more" menu. One tab stop; the arrows move between its buttons.
 */
export function OverflowToolbar({ items, moreLabel, ariaLabel, trailing }: OverflowToolbarProps) {
  const { t } = useTranslation();
  const area = useRef<HTMLDivElement | null>(null);
  const copy = useRef<HTMLDivElement | null>(null);
  const moreButton = useRef<HTMLButtonElement | null>(null);
  const [layout, setLayout] = useState<ToolbarLayout>(() => allLabelled(items));
  const [remembered, setRemembered] = useState<string | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [menuFocus, setMenuFocus] = useState<MenuFocus>("first");
  const more = moreLabel ?? t("actions.more");
  const latestItems = useLatest(items);

  // What the measurement depends on: ids, labels, labels shown, priorities and separators.
  const shape = JSON.stringify(items.map((item) => [item.id, item.label, !!item.showLabel, item.priority ?? 0, !!item.separatorBefore]));

  const measure = useCallback(() => {
    const areaElement = area.current;
    const copyElement = copy.current;
    if (!areaElement || !copyElement) return;
    const current = latestItems.current;
    const style = getComputedStyle(areaElement);
    const available = areaElement.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
    const find = (selector: string) => copyElement.querySelector(selector);
    const next = chooseToolbarLayout({
      items: current.map((item) => ({
        id: item.id,
        iconWidth: outerWidth(find(`[data-measure-icon="${CSS.escape(item.id)}"]`)),
        labelWidth: item.showLabel ? outerWidth(find(`[data-measure-label="${CSS.escape(item.id)}"]`)) : undefined,
        priority: item.priority,
        separatorBefore: item.separatorBefore,
      })),
      separatorWidth: outerWidth(find("[data-toolbar-separator]")),
      moreWidth: outerWidth(find("[data-measure-more]")),
      gap: parseFloat(getComputedStyle(copyElement).columnGap) || 0,
      available,
    });
    setLayout((previous) => (JSON.stringify(previous) === JSON.stringify(next) ? previous : next));
  }, [latestItems]);

  useLayoutEffect(() => {
    if (typeof ResizeObserver === "undefined") {
      setLayout(allLabelled(latestItems.current));
      return;
    }
    measure();
    const observer = new ResizeObserver(() => measure());
    if (area.current) observer.observe(area.current);
    if (copy.current) observer.observe(copy.current);
    return () => observer.disconnect();
  }, [shape, measure, latestItems]);

  const byId = useMemo(() => new Map(items.map((item) => [item.id, item])), [items]);
  const visible = layout.visible.flatMap((id) => byId.get(id) ?? []);
  const hidden = layout.hidden.flatMap((id) => byId.get(id) ?? []);
  const showMore = hidden.length > 0;

  // The tab stop: the item focused last, else the first enabled visible item, else "more".
  const stops = [...visible.filter((item) => !item.disabled).map((item) => item.id), ...(showMore ? ["more"] : [])];
  const tabStop = remembered !== null && stops.includes(remembered) ? remembered : (stops[0] ?? null);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys from the portalled "more" menu bubble here through React; they are the menu's.
    if (!(event.target instanceof Node) || !event.currentTarget.contains(event.target)) return;
    const move = rovingMove(event.key, directionOf(event.currentTarget), { homeEnd: true });
    if (move === null) return;
    const buttons = Array.from(event.currentTarget.querySelectorAll<HTMLButtonElement>("[data-toolbar-item]:not(:disabled), [data-toolbar-more]"));
    if (buttons.length === 0) return;
    event.preventDefault();
    const from = buttons.findIndex((button) => button === document.activeElement);
    const index = applyRovingMove(buttons.map(() => false), from, move);
    buttons[index]?.focus();
  };

  const menuItems: MenuItem[] = hidden.map((item) => ({
    id: item.id,
    label: item.label,
    icon: item.icon,
    disabled: item.disabled,
    danger: item.danger,
    separatorBefore: item.separatorBefore,
    onSelect: item.onClick,
  }));

  return (
    <div className="flex min-w-0 items-center gap-2">
      <div ref={area} className="relative min-w-0 flex-1">
        <div role="toolbar" aria-label={ariaLabel} className="flex items-center gap-1" onKeyDown={onKeyDown}>
          {visible.map((item, index) => (
            <span key={item.id} className="contents">
              {item.separatorBefore && index > 0 && <Separator />}
              <ToolbarButton
                item={item}
                labelled={layout.withLabels && !!item.showLabel}
                tabIndex={tabStop === item.id ? 0 : -1}
                onFocus={() => setRemembered(item.id)}
              />
            </span>
          ))}
          {showMore && (
            <IconButton
              ref={moreButton}
              icon={Ellipsis}
              label={more}
              data-toolbar-more=""
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              tabIndex={tabStop === "more" ? 0 : -1}
              onFocus={() => setRemembered("more")}
              onClick={() => {
                setMenuFocus("first");
                setMenuOpen((open) => !open);
              }}
              onKeyDown={(event) => {
                const where = menuTriggerKey(event);
                if (where === null) return;
                setMenuFocus(where);
                setMenuOpen(true);
              }}
            />
          )}
        </div>
        {/* The measuring copy: every item in both forms, one "more" and one separator. */}
        <div aria-hidden="true" className="pointer-events-none invisible absolute top-0 h-0 w-0 overflow-hidden" {...{ inert: "" }}>
          <div ref={copy} className="flex w-max items-center gap-1">
            {items.map((item) => (
              <span key={item.id} className="contents">
                <span data-measure-icon={item.id} className="inline-flex">
                  <ToolbarButton item={item} labelled={false} tabIndex={-1} />
                </span>
                {item.showLabel && (
                  <span data-measure-label={item.id} className="inline-flex">
                    <ToolbarButton item={item} labelled tabIndex={-1} />
                  </span>
                )}
              </span>
            ))}
            <span data-measure-more="" className="inline-flex">
              <IconButton icon={Ellipsis} label={more} tabIndex={-1} />
            </span>
            <Separator />
          </div>
        </div>
      </div>
      {trailing !== undefined && trailing !== null && <div className="flex shrink-0 items-center gap-1">{trailing}</div>}
      <MenuPopup open={menuOpen && showMore} items={menuItems} label={more} anchor={() => moreButton.current} align="end" focus={menuFocus} onClose={() => setMenuOpen(false)} />
    </div>
  );
}
