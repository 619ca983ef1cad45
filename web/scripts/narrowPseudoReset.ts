// Tailwind's reset gives its box rules (border-box sizing, no margin, padding or border) to every
// element and to every element's ::before and ::after. A rule that names ::before and ::after for
// every element makes WebKit work out two pseudo-element styles for each element it styles: a
// third of the style work of a screen of cards, although no screen draws a pseudo-element outside
// the designer canvas. The page's reset therefore keeps to the elements, and the canvas's sheet
// gives its own pseudo-elements the same rules.
import type { Plugin } from "vite";

/** The one style sheet that imports Tailwind. */
const SHEET = /\/src\/styles\.css(\?.*)?$/;

const isPseudo = (selector: string, name: "before" | "after") => selector === `:${name}` || selector === `::${name}`;

/**
 * `css` with ::before and ::after taken out of the reset's selector (a rule for `*` and
 * pseudo-elements alone that sets box-sizing). Anything but exactly one such rule is an error: the
 * build must not go on silently without the change, or with it applied to something else.
 */
export function narrowPseudoReset(css: string): string {
  // Comments are blanked out for the search (the dev server's sheet keeps Tailwind's), so that
  // what a comment says can neither hide a rule nor be taken for one.
  const masked = css.replace(/\/\*[\s\S]*?\*\//g, (comment) => " ".repeat(comment.length));
  const resets: { start: number; end: number; selector: string }[] = [];
  for (const match of masked.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    const [, selectors = "", body = ""] = match;
    const parts = selectors.split(",").map((part) => part.trim());
    const universal = parts[0] === "*" && parts.every((part) => part === "*" || part.startsWith(":"));
    if (!universal || !/box-sizing\s*:\s*border-box/.test(body)) continue;
    if (!parts.some((part) => isPseudo(part, "before")) || !parts.some((part) => isPseudo(part, "after"))) continue;
    const start = match.index + selectors.length - selectors.trimStart().length;
    const selector = parts.filter((part) => !isPseudo(part, "before") && !isPseudo(part, "after")).join(",");
    resets.push({ start, end: match.index + selectors.length, selector });
  }
  if (resets.length !== 1) throw new Error(`the reset rule for * with ::before and ::after was found ${resets.length} times in the page's style sheet, not once`);
  const [reset] = resets as [(typeof resets)[number]];
  return `${css.slice(0, reset.start)}${reset.selector}${css.slice(reset.end)}`;
}

/** Applies `narrowPseudoReset` to the page's style sheet once Tailwind has written it. */
export function narrowPseudoResetPlugin(): Plugin {
  return {
    name: "tallyquill:narrow-pseudo-reset",
    transform(code, id) {
      if (!SHEET.test(id)) return null;
      return { code: narrowPseudoReset(code), map: null };
    },
  };
}
