import { LoaderCircle } from "lucide-react";
import { joinClasses } from "../theme";

export interface SpinnerProps {
  size?: "sm" | "md" | "lg";
  /** Announced as the status. */
  label?: string;
  className?: string;
}

const sizes = { sm: "size-3.5", md: "size-4", lg: "size-6" } as const;

/** A spinning loader in the accent colour, announced as a status. */
export function Spinner({ size = "md", label, className }: SpinnerProps) {
  return (
    <span role="status" aria-label={label} className={joinClasses("inline-flex shrink-0 items-center justify-center", className)}>
      <LoaderCircle aria-hidden="true" className={joinClasses(sizes[size], "animate-spin text-accent")} />
    </span>
  );
}
