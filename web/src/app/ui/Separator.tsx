import { joinClasses } from "../theme";

export interface SeparatorProps {
  orientation?: "horizontal" | "vertical";
  className?: string;
}

/** A hairline between groups. */
export function Separator({ orientation = "horizontal", className }: SeparatorProps) {
  return (
    <div
      role="separator"
      aria-orientation={orientation}
      className={joinClasses("shrink-0 bg-border", orientation === "horizontal" ? "h-px w-full" : "w-px self-stretch", className)}
    />
  );
}
