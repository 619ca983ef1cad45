export { detectCheque } from "./detectCheque";
export type { DetectionResult, DetectOptions, Picture, Point, Quad, ReasonCode, Segment } from "./types";
export { CORNER_IDS } from "./types";
