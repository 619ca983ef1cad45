export * from "./classes";
export { directionOf, type Direction } from "./direction";
export {
  currentMotionTokens,
  motionFallbacks,
  motionTransition,
  parseDuration,
  parseEasing,
  readMotionTokens,
  useMotionTokens,
  type CubicBezier,
  type MotionDuration,
  type MotionEasing,
  type MotionTokens,
} from "./motion";
export { currentTheme, resolveTheme, useTheme, type Theme } from "./theme";
export { usePresenceKey } from "./usePresenceKey";
