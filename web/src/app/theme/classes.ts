/** Joins the class names that are not empty, false, null or undefined with single spaces. */
export function joinClasses(...names: Array<string | false | null | undefined>): string {
  return names.filter((name): name is string => typeof name === "string" && name !== "").join(" ");
}

// The class strings every kit component is composed of. Written out in full so that the utility
// generator finds them in the source.

/** Colour, background, border, shadow, opacity and transform changes over the fast duration. */
export const transitionClass =
  "transition-[color,background-color,border-color,box-shadow,opacity,transform] duration-fast ease-standard";

/** No outline; a 2 px ring in the focus colour on keyboard focus. */
export const focusRingClass = "outline-none focus-visible:ring-2 focus-visible:ring-focus";

/** On keyboard focus the border turns accent with a 3 px accent ring at 20 %. */
export const inputFocusClass = "outline-none focus-visible:border-accent focus-visible:ring-3 focus-visible:ring-accent/20";

export const inputBorderClass = "border border-border-strong hover:border-fg-subtle";

export const disabledClass = "disabled:pointer-events-none disabled:opacity-50 aria-disabled:pointer-events-none aria-disabled:opacity-50";

/** Text buttons shrink a little while pressed. */
export const pressClass = "active:scale-[.98] active:duration-micro";

/** Icon buttons shrink a little more while pressed. */
export const iconPressClass = "active:scale-[.94] active:duration-micro";
