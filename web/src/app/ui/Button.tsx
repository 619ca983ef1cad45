import { LoaderCircle } from "lucide-react";
import { forwardRef, type ButtonHTMLAttributes, type MouseEvent, type ReactNode } from "react";
import { disabledClass, focusRingClass, iconPressClass, joinClasses, pressClass, transitionClass } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { Tooltip } from "./Tooltip";

/** What every kit button passes through to its element (data-*, aria-*, tab index, handlers). */
type NativeButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "onClick" | "children" | "title" | "disabled">;

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";
export type ButtonSize = "sm" | "md" | "lg";

export interface ButtonProps extends NativeButtonProps {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: IconSource;
  iconEnd?: IconSource;
  loading?: boolean;
  disabled?: boolean;
  onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
  children?: ReactNode;
  type?: "button" | "submit" | "reset";
  title?: string;
  block?: boolean;
  ariaLabel?: string;
}

// On the dark page a bright fill at half opacity still looks ready to press: there a disabled filled
// button sinks into the surface instead.
const sunkWhenDisabled = "dark:disabled:bg-surface-2 dark:disabled:text-fg-muted";

const variantClasses: Readonly<Record<ButtonVariant, string>> = {
  primary: joinClasses("bg-accent text-accent-contrast hover:bg-accent-hover active:bg-accent-press", sunkWhenDisabled),
  secondary: "border border-border-strong bg-raised text-fg hover:bg-surface-2",
  ghost: "text-fg-muted hover:bg-surface-2 hover:text-fg",
  danger: joinClasses("bg-danger text-danger-contrast hover:bg-danger/90 active:bg-danger/80", sunkWhenDisabled),
};

const sizeClasses: Readonly<Record<ButtonSize, string>> = {
  sm: "h-6 gap-1 px-2 text-xs",
  md: "h-7 gap-1.5 px-3 text-sm",
  lg: "h-10 gap-2 px-4 text-base",
};

const iconSizes: Readonly<Record<ButtonSize, string>> = { sm: "size-3.5 shrink-0", md: "size-4 shrink-0", lg: "size-[1.125rem] shrink-0" };

/** The kit's text button: four looks, three heights; `loading` spins, disables and marks it busy. */
export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "secondary", size = "md", icon, iconEnd, loading = false, disabled = false, onClick, children, type = "button", title, block = false, ariaLabel, className, ...rest },
  ref,
) {
  const iconClass = iconSizes[size];
  return (
    <button
      {...rest}
      ref={ref}
      type={type}
      title={title}
      aria-label={ariaLabel}
      aria-busy={loading || undefined}
      disabled={disabled || loading}
      onClick={onClick}
      className={joinClasses(
        "inline-flex shrink-0 items-center justify-center rounded font-medium whitespace-nowrap select-none",
        variantClasses[variant],
        sizeClasses[size],
        transitionClass,
        focusRingClass,
        "focus-visible:ring-offset-1 focus-visible:ring-offset-bg",
        pressClass,
        disabledClass,
        block && "w-full",
        className,
      )}
    >
      {loading ? <LoaderCircle className={joinClasses(iconClass, "animate-spin")} aria-hidden="true" /> : renderIcon(icon, iconClass)}
      {children !== undefined && children !== null && <span className="truncate">{children}</span>}
      {renderIcon(iconEnd, iconClass)}
    </button>
  );
});

export interface IconButtonProps extends NativeButtonProps {
  icon: IconSource;
  /** The accessible name and the tooltip. */
  label: string;
  /** Given: the button is a toggle, announced as pressed while true and tinted with the accent. */
  active?: boolean;
  onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
  disabled?: boolean;
  size?: "sm" | "md";
  tone?: "default" | "danger";
}

/** A square button with only an icon; its label is its name and its tooltip. */
export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { icon, label, active, onClick, disabled = false, size = "md", tone = "default", className, ...rest },
  ref,
) {
  return (
    <Tooltip content={label}>
      <button
        {...rest}
        ref={ref}
        type="button"
        aria-label={label}
        aria-pressed={active === undefined ? undefined : active}
        disabled={disabled}
        onClick={onClick}
        className={joinClasses(
          "inline-flex shrink-0 items-center justify-center rounded select-none",
          size === "sm" ? "size-6" : "size-7",
          tone === "danger" ? "text-danger hover:bg-danger/10" : active ? "bg-accent/12 text-accent hover:bg-accent/18" : "text-fg-muted hover:bg-surface-2 hover:text-fg",
          transitionClass,
          focusRingClass,
          iconPressClass,
          disabledClass,
          className,
        )}
      >
        {renderIcon(icon, size === "sm" ? "size-3.5" : "size-4")}
      </button>
    </Tooltip>
  );
});
