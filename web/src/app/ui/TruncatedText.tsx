import { useRef, useState, type ElementType, type ReactNode } from "react";
import { joinClasses } from "../theme";
import { Tooltip } from "./Tooltip";

export interface TruncatedTextProps {
  /** A name or label of either script: it keeps its own direction whatever the page's. */
  text: string;
  /** Shown in place of `text` (a styled value); the tooltip then shows what it reads. */
  children?: ReactNode;
  /** The text's own direction: "auto" (default) finds it from the text; "inherit" is the page's. */
  dir?: "auto" | "ltr" | "rtl" | "inherit";
  /** 1: one line cut with an ellipsis (default); more: that many lines, the last one cut. */
  lines?: 1 | 2 | 3;
  /** The outer element (default a span shown as a block). */
  as?: ElementType;
  /** Type and colour; the outer element is a block that may shrink. */
  className?: string;
  id?: string;
  /** Off where an enclosing control already names the whole text. */
  tooltip?: boolean;
  "aria-hidden"?: boolean | "true" | "false";
}

const clampClass = { 2: "line-clamp-2", 3: "line-clamp-3" } as const;

/**
 * Room above and below a line cut with an ellipsis, taken back by the margins: its box hides what
 * overflows, and an Arabic line reaches past its line box (a kasra or the dots under a final yeh
 * below it, a shadda with its vowel above), which was cut off.
 */
export const CUT_ROOM = "py-[.3em] -my-[.3em]";

/**
 * Whether the text inside `element` is cut: wider than its box, or taller by more than half a line
 * (line heights in fractions of a pixel, and Arabic glyphs standing above their line, overflow it
 * by a pixel or two without hiding anything).
 */
export function isTruncated(element: Element | null | undefined): boolean {
  if (!element) return false;
  if (element.scrollWidth > element.clientWidth + 1) return true;
  const style = getComputedStyle(element);
  const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2 || 16;
  return element.scrollHeight > element.clientHeight + line / 2;
}

export interface IsolatedTextProps {
  text: string;
  as?: ElementType;
  className?: string;
  id?: string;
}

/**
 * A name or value of either script shown whole (long ones wrap): isolated in its own direction, at
 * the page's start edge, so a list of values in both scripts lines up.
 */
export function IsolatedText({ text, as: Outer = "span", className, id }: IsolatedTextProps) {
  return (
    <Outer id={id} className={joinClasses("block min-w-0", className)}>
      <span dir="auto" className="block w-fit max-w-full break-words">
        {text}
      </span>
    </Outer>
  );
}

/**
 * A name that may be cut. It is isolated in its own direction, so an English name in the Arabic
 * interface (and an Arabic one in the English interface) keeps its punctuation in place and loses
 * its end, not its start, to the ellipsis; it still sits at the page's start edge, so a list of
 * names in both scripts lines up; and once cut, pointing at it shows the whole text.
 */
export function TruncatedText({ text, children, dir = "auto", lines = 1, as: Outer = "span", className, id, tooltip = true, "aria-hidden": ariaHidden }: TruncatedTextProps) {
  const inner = useRef<HTMLSpanElement | null>(null);
  const [cut, setCut] = useState<string | null>(null);
  const measure = () => setCut(isTruncated(inner.current) ? (children === undefined ? text : (inner.current?.textContent ?? text)) : null);
  // The inner box is as wide as its text (at most the outer one) and, being a block, is placed at
  // the outer box's start in the page's direction; its own direction only cuts and orders the text.
  const body = (
    <Outer id={id} aria-hidden={ariaHidden} className={joinClasses("block min-w-0", className)} onPointerEnter={tooltip ? measure : undefined} data-truncated-text="">
      <span ref={inner} dir={dir === "inherit" ? undefined : dir} className={joinClasses("w-fit max-w-full", lines === 1 ? joinClasses("block truncate", CUT_ROOM) : joinClasses(clampClass[lines], "break-words"))}>
        {children ?? text}
      </span>
    </Outer>
  );
  if (!tooltip) return body;
  return <Tooltip content={cut === null || cut === "" ? null : <span dir={dir === "inherit" ? undefined : dir}>{cut}</span>}>{body}</Tooltip>;
}
