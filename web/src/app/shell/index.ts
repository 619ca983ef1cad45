export { BrandMark, splitBrandName, type BrandMarkProps, type BrandSize, type BrandTone } from "./BrandMark";
export {
  breakpoints,
  crumbsFor,
  isEditorPath,
  isKnownPath,
  navItems,
  navModeFor,
  railModeFor,
  routePaths,
  viewKeyFor,
  widthClassOf,
  type NavItem,
  type NavKey,
  type NavMode,
  type RailMode,
  type RouteKey,
  type ViewKey,
  type WidthClass,
} from "./navigation";
export { NavButton, type NavButtonProps } from "./NavButton";
export { useWindowWidthClass } from "./useWindowWidthClass";
