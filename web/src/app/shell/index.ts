export { AnimatedOutlet } from "./AnimatedOutlet";
export { AppFrame, type AppFrameProps } from "./AppFrame";
export { AppShell } from "./AppShell";
export { BrandMark, splitBrandName, type BrandMarkProps, type BrandSize, type BrandTone } from "./BrandMark";
export { advanceTrack, enterOffset, startTrack, type HistoryTrack, type NavigationAction, type SlideDirection } from "./historyTrack";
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
  type ViewKey,
  type WidthClass,
} from "./navigation";
export { NavButton, type NavButtonProps } from "./NavButton";
export { NotFoundScreen } from "./NotFoundScreen";
export { ScreenErrorBoundary, type ScreenErrorBoundaryProps } from "./ScreenErrorBoundary";
export { useWindowWidthClass } from "./useWindowWidthClass";
