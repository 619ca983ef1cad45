import { AnimatePresence, motion } from "framer-motion";
import {
  Children,
  cloneElement,
  isValidElement,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactElement,
  type ReactNode,
  type Ref,
  type RefObject,
} from "react";
import { motionTransition, useMotionTokens } from "../theme";
import { Portal } from "./overlay";
import { applyPosition, placeTooltip, type TooltipSide } from "./placement";

export interface TooltipProps {
  content: ReactNode;
  /** One element; it keeps its own handlers and ref. */
  children: ReactElement;
  side?: TooltipSide;
}

const SHOW_DELAY_MS = 300;

interface ChildProps {
  onPointerEnter?: (event: PointerEvent<HTMLElement>) => void;
  onPointerLeave?: (event: PointerEvent<HTMLElement>) => void;
  onFocus?: (event: FocusEvent<HTMLElement>) => void;
  onBlur?: (event: FocusEvent<HTMLElement>) => void;
  "aria-describedby"?: string;
}

function assignRef<T>(ref: Ref<T> | undefined, value: T): void {
  if (typeof ref === "function") ref(value);
  else if (ref && typeof ref === "object") (ref as { current: T }).current = value;
}

function hasKeyboardFocus(element: Element): boolean {
  try {
    return element.matches(":focus-visible");
  } catch {
    return true;
  }
}

const isEmpty = (content: ReactNode) => content === null || content === undefined || content === false || content === "";

/**
 * A small label beside an element: shown 300 ms after the pointer enters it, or at once when it
 * takes keyboard focus; gone when the pointer leaves, on blur, on Escape anywhere and on any scroll.
 * While shown, the element is described by it.
 */
export function Tooltip({ content, children, side = "top" }: TooltipProps) {
  const id = useId();
  const [shown, setShown] = useState(false);
  // The layer (portal, animation, motion tokens) is mounted the first time the tooltip is asked
  // for and kept for its way out: a page of hundreds of small buttons then pays for no layer it
  // never shows.
  const [layer, setLayer] = useState(false);
  const anchor = useRef<HTMLElement | null>(null);
  const floating = useRef<HTMLDivElement | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const child = Children.only(children);
  const childProps = (isValidElement(child) ? child.props : {}) as ChildProps;
  const childRef = (child as unknown as { ref?: Ref<HTMLElement> }).ref;
  const visible = shown && !isEmpty(content);

  const cancel = useCallback(() => {
    window.clearTimeout(timer.current);
    timer.current = undefined;
  }, []);
  const hide = useCallback(() => {
    cancel();
    setShown(false);
  }, [cancel]);
  // No effect cancels the wait when the element goes (a page may remove hundreds of tooltips at
  // once): a wait outliving its tooltip only sets the state of a component that is gone, which
  // React ignores, and the pointer leaving the element has cancelled it in all other cases.

  const describedBy = [childProps["aria-describedby"], visible ? id : undefined].filter(Boolean).join(" ") || undefined;

  const trigger = cloneElement(child as ReactElement<ChildProps & { ref?: Ref<HTMLElement> }>, {
    ref: (element: HTMLElement | null) => {
      anchor.current = element;
      assignRef(childRef, element);
    },
    "aria-describedby": describedBy,
    onPointerEnter: (event: PointerEvent<HTMLElement>) => {
      childProps.onPointerEnter?.(event);
      cancel();
      timer.current = window.setTimeout(() => {
        setLayer(true);
        setShown(true);
      }, SHOW_DELAY_MS);
    },
    onPointerLeave: (event: PointerEvent<HTMLElement>) => {
      childProps.onPointerLeave?.(event);
      hide();
    },
    onFocus: (event: FocusEvent<HTMLElement>) => {
      childProps.onFocus?.(event);
      if (hasKeyboardFocus(event.currentTarget)) {
        cancel();
        setLayer(true);
        setShown(true);
      }
    },
    onBlur: (event: FocusEvent<HTMLElement>) => {
      childProps.onBlur?.(event);
      hide();
    },
  });

  return (
    <>
      {trigger}
      {layer && (
        <TooltipLayer id={id} visible={visible} anchor={anchor} floating={floating} side={side} content={content} onHide={hide}>
          {content}
        </TooltipLayer>
      )}
    </>
  );
}

interface TooltipLayerProps {
  id: string;
  visible: boolean;
  anchor: RefObject<HTMLElement>;
  floating: RefObject<HTMLDivElement>;
  side: TooltipSide;
  /** What is shown: a new one is placed anew. */
  content: ReactNode;
  onHide: () => void;
  children: ReactNode;
}

// The listeners and the placing live here, with the layer, so a tooltip never asked for costs no effect.
function TooltipLayer({ id, visible, anchor, floating, side, content, onHide, children }: TooltipLayerProps) {
  const tokens = useMotionTokens();
  useEffect(() => {
    if (!visible) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onHide();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("scroll", onHide, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("scroll", onHide, true);
    };
  }, [visible, onHide]);

  useLayoutEffect(() => {
    const element = anchor.current;
    const tip = floating.current;
    if (!visible || !element || !tip) return;
    let current = true;
    void placeTooltip(element, tip, side).then((position) => {
      if (current) applyPosition(tip, position);
    });
    return () => {
      current = false;
    };
  }, [visible, side, content, anchor, floating]);
  return (
    <Portal>
      <AnimatePresence>
        {visible && (
          <motion.div
            key="tooltip"
            ref={floating}
            id={id}
            role="tooltip"
            className="pointer-events-none fixed top-0 left-0 z-60 max-w-[20rem] rounded bg-toast px-2 py-1 text-xs break-words text-toast-fg shadow-md"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            transition={motionTransition("fast", "standard", tokens)}
          >
            {children}
          </motion.div>
        )}
      </AnimatePresence>
    </Portal>
  );
}
