import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import {
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { disabledClass, focusRingClass, iconPressClass, joinClasses, motionTransition, transitionClass, useMotionTokens, usePresenceKey } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { leavingProps, Portal, useOpenState } from "./overlay";
import { applyPosition, isPoint, placeMenu, type Anchor } from "./placement";
import { useLatest } from "./useLatest";

export interface MenuItem {
  id: string;
  label: string;
  icon?: IconSource;
  disabled?: boolean;
  danger?: boolean;
  separatorBefore?: boolean;
  onSelect?: () => void;
}

export interface MenuProps {
  /** The menu element's id; one of its own when not given. */
  id?: string;
  items: readonly MenuItem[];
  /** Drawn inside the trigger button; without it the menu has no trigger and opens at `anchor`. */
  trigger?: ReactNode;
  triggerLabel?: string;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  anchor?: Anchor | null;
  /** Default: "end" at an element, "start" at a point. */
  align?: "start" | "end";
}

export type MenuFocus = "first" | "last";

/**
 * The keys that open a menu from its trigger: ArrowDown opens at the first item, ArrowUp at the
 * last. Answers where focus should go, or null for keys the trigger leaves alone.
 */
export function menuTriggerKey(event: KeyboardEvent<HTMLElement>): MenuFocus | null {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return null;
  event.preventDefault();
  return event.key === "ArrowUp" ? "last" : "first";
}

const triggerClass = joinClasses(
  "inline-flex h-7 min-w-7 shrink-0 items-center justify-center gap-1 rounded px-1 text-fg-muted hover:bg-surface-2 hover:text-fg aria-expanded:bg-surface-2 aria-expanded:text-fg",
  transitionClass,
  focusRingClass,
  iconPressClass,
  disabledClass,
);

/** A pop-up list of actions, from its own trigger button or at an element or a point. */
export function Menu({ id, items, trigger, triggerLabel, open, onOpenChange, anchor, align }: MenuProps) {
  const [isOpen, setOpen] = useOpenState(open, onOpenChange);
  const [focus, setFocus] = useState<MenuFocus>("first");
  const triggerRef = useRef<HTMLButtonElement | null>(null);
  const ownId = useId();
  const menuId = id ?? ownId;
  const hasTrigger = trigger !== undefined && trigger !== null;
  const anchorOf = (): Anchor | null => (hasTrigger ? triggerRef.current : (anchor ?? null));
  // A menu that stays open while its point or element changes moves with it.
  const anchorKey = hasTrigger || !anchor ? null : isPoint(anchor) ? `${anchor.x},${anchor.y}` : anchor;
  const resolvedAlign = align ?? (!hasTrigger && anchor && isPoint(anchor) ? "start" : "end");

  return (
    <>
      {hasTrigger && (
        <button
          ref={triggerRef}
          type="button"
          className={triggerClass}
          aria-label={triggerLabel}
          aria-haspopup="menu"
          aria-expanded={isOpen}
          aria-controls={isOpen ? menuId : undefined}
          onClick={() => {
            setFocus("first");
            setOpen(!isOpen);
          }}
          onKeyDown={(event) => {
            const where = menuTriggerKey(event);
            if (where === null) return;
            setFocus(where);
            if (!isOpen) setOpen(true);
          }}
        >
          {trigger}
        </button>
      )}
      <MenuPopup
        id={menuId}
        open={isOpen}
        items={items}
        label={triggerLabel}
        anchor={anchorOf}
        anchorKey={anchorKey}
        align={resolvedAlign}
        focus={focus}
        onClose={() => setOpen(false)}
      />
    </>
  );
}

export interface MenuPopupProps {
  id?: string;
  open: boolean;
  items: readonly MenuItem[];
  label?: string;
  /** Read when the menu is placed, so a trigger's element can be handed over before it exists. */
  anchor: () => Anchor | null;
  /** Changes when the anchor moves, so the open menu is placed again. */
  anchorKey?: unknown;
  align: "start" | "end";
  focus: MenuFocus;
  onClose: () => void;
}

/** The menu itself, portalled into the body; the kit's own triggers share it. */
export function MenuPopup(props: MenuPopupProps) {
  const key = usePresenceKey(props.open);
  return (
    <Portal>
      <AnimatePresence>{props.open && <MenuSurface key={key} {...props} />}</AnimatePresence>
    </Portal>
  );
}

const enabledIndices = (items: readonly MenuItem[]) => items.flatMap((item, index) => (item.disabled ? [] : [index]));

function MenuSurface({ id, items, label, anchor, anchorKey, align, focus, onClose }: MenuPopupProps) {
  const tokens = useMotionTokens();
  const present = useIsPresent();
  const menu = useRef<HTMLDivElement | null>(null);
  const itemRefs = useRef<Array<HTMLDivElement | null>>([]);
  // Focus goes back to whatever had it when the menu opened.
  const [opener] = useState<Element | null>(() => (typeof document === "undefined" ? null : document.activeElement));
  const [placedAbove, setPlacedAbove] = useState<boolean | null>(null);
  const latestClose = useLatest(onClose);
  const latestAnchor = useLatest(anchor);

  const returnFocus = () => {
    if (opener instanceof HTMLElement && opener !== document.body && opener.isConnected) opener.focus({ preventScroll: true });
  };
  const close = () => latestClose.current();

  const focusInitial = () => {
    const enabled = enabledIndices(items);
    const index = focus === "last" ? enabled.at(-1) : enabled[0];
    const target = index === undefined ? menu.current : itemRefs.current[index];
    target?.focus({ preventScroll: true });
  };
  const latestFocusInitial = useLatest(focusInitial);

  // Placed once it has a size (the items' count changes its height); it takes focus once it is
  // placed and visible, since a hidden element cannot hold focus.
  const tookFocus = useRef(false);
  useLayoutEffect(() => {
    const element = menu.current;
    const at = latestAnchor.current();
    if (!element || !at) return;
    let current = true;
    void placeMenu(at, element, align).then((position) => {
      if (!current) return;
      applyPosition(element, position);
      element.style.visibility = "visible";
      setPlacedAbove(position.placement.startsWith("top"));
      if (!tookFocus.current) {
        tookFocus.current = true;
        latestFocusInitial.current();
      }
    });
    return () => {
      current = false;
    };
  }, [align, items.length, anchorKey, latestAnchor, latestFocusInitial]);

  // Leaving with focus inside (or lost) hands it back to the opener.
  useLayoutEffect(() => {
    if (present) return;
    const focused = document.activeElement;
    if (focused === null || focused === document.body || menu.current?.contains(focused)) returnFocus();
  }, [present]);

  useEffect(() => {
    if (!present) return;
    const inside = (target: EventTarget | null) => target instanceof Node && (menu.current?.contains(target) ?? false);
    const onPress = (event: PointerEvent) => {
      if (inside(event.target)) return;
      const at = latestAnchor.current();
      if (at instanceof Element && event.target instanceof Node && at.contains(event.target)) return;
      close();
    };
    const onScroll = (event: Event) => {
      if (!inside(event.target)) close();
    };
    document.addEventListener("pointerdown", onPress, true);
    window.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", close);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", close);
    };
  }, [present, latestAnchor]);

  const choose = (item: MenuItem) => {
    if (item.disabled) return;
    returnFocus();
    item.onSelect?.();
    close();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const enabled = enabledIndices(items);
    const current = itemRefs.current.findIndex((element) => element !== null && element === document.activeElement);
    const position = enabled.indexOf(current);
    const focusAt = (index: number | undefined) => {
      if (index !== undefined) itemRefs.current[index]?.focus();
    };
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        focusAt(enabled[position < 0 ? 0 : (position + 1) % enabled.length]);
        break;
      case "ArrowUp":
        event.preventDefault();
        focusAt(enabled[position < 0 ? enabled.length - 1 : (position - 1 + enabled.length) % enabled.length]);
        break;
      case "Home":
        event.preventDefault();
        focusAt(enabled[0]);
        break;
      case "End":
        event.preventDefault();
        focusAt(enabled.at(-1));
        break;
      case "Enter":
      case " ": {
        event.preventDefault();
        const item = items[current];
        if (item) choose(item);
        break;
      }
      case "Escape":
      case "Tab":
        // Taken here, so an enclosing dialog neither closes nor moves focus.
        event.preventDefault();
        event.stopPropagation();
        returnFocus();
        close();
        break;
      default:
        break;
    }
  };

  return (
    <motion.div
      ref={menu}
      id={id}
      role="menu"
      aria-label={label}
      tabIndex={-1}
      data-menu=""
      className="fixed top-0 left-0 z-50 max-h-[calc(100vh-8px)] max-w-[20rem] min-w-[11rem] overflow-auto rounded-md border border-border bg-raised py-1 text-sm text-fg shadow-md outline-none"
      style={{ visibility: "hidden" }}
      initial={{ opacity: 0, y: 0 }}
      animate={placedAbove === null ? { opacity: 0 } : { opacity: [0, 1], y: [placedAbove ? 4 : -4, 0] }}
      exit={{ opacity: 0 }}
      transition={motionTransition("fast", "standard", tokens)}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
      {...leavingProps(!present)}
    >
      {items.map((item, index) => (
        <div key={item.id}>
          {item.separatorBefore && index > 0 && <div role="separator" className="my-1 h-px bg-border" />}
          <div
            ref={(element) => {
              itemRefs.current[index] = element;
            }}
            role="menuitem"
            tabIndex={-1}
            aria-disabled={item.disabled || undefined}
            data-menu-item={item.id}
            className={joinClasses(
              "mx-1 flex h-7 cursor-default items-center gap-2 rounded px-2 whitespace-nowrap outline-none select-none",
              item.danger ? "text-danger focus:bg-danger/10" : "focus:bg-accent/12 focus:text-accent",
              item.disabled && "opacity-50",
            )}
            onPointerMove={(event) => {
              if (!item.disabled && document.activeElement !== event.currentTarget) event.currentTarget.focus({ preventScroll: true });
            }}
            onClick={() => choose(item)}
          >
            {renderIcon(item.icon, "size-4 shrink-0")}
            <span className="min-w-0 flex-1 truncate">{item.label}</span>
          </div>
        </div>
      ))}
    </motion.div>
  );
}
