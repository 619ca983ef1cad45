import { cloneElement, isValidElement, type ComponentType, type ReactElement, type SVGProps } from "react";

type IconComponent = ComponentType<Pick<SVGProps<SVGSVGElement>, "className" | "aria-hidden">>;

/** An icon: a line-icon component (drawn at the kit's size) or an element drawn as it is. */
export type IconSource = IconComponent | ReactElement;

/** Draws an icon, hidden from assistive technology; the label beside it carries the meaning. */
export function renderIcon(icon: IconSource | undefined | null, className = "size-4 shrink-0"): ReactElement | null {
  if (!icon) return null;
  if (isValidElement(icon)) return cloneElement(icon as ReactElement<{ "aria-hidden"?: boolean }>, { "aria-hidden": true });
  const Icon = icon as IconComponent;
  return <Icon className={className} aria-hidden={true} />;
}
