/** The rules that turn a detection into the corner check the user sees. */
import type { DetectionResult, Point, Quad, Segment } from "../detect";
import type { Raster } from "./raster";

export type DetectionOutcome = "sure" | "unsure" | "failed";

export interface SnapTargets {
  corners: Point[];
  edges: Segment[];
}

export interface CornerCheck {
  raster: Raster;
  start: Quad;
  outcome: DetectionOutcome;
  doubtful: number[];
  targets: SnapTargets;
  oneBit: boolean;
}

export function detectionOutcome(result: DetectionResult | null): DetectionOutcome {
  if (!result || result.method.startsWith("fallback")) return "failed";
  return result.unsure ? "unsure" : "sure";
}

/** The corners the check starts from: the whole picture when detection failed. */
export function startQuad(result: DetectionResult | null, width: number, height: number): Quad {
  if (detectionOutcome(result) === "failed" || !result) {
    return [
      { x: 0, y: 0 },
      { x: width, y: 0 },
      { x: width, y: height },
      { x: 0, y: height },
    ];
  }
  return result.quad.map((point) => ({ ...point })) as Quad;
}

export function doubtfulCorners(result: DetectionResult | null): number[] {
  const outcome = detectionOutcome(result);
  if (outcome === "failed") return [0, 1, 2, 3];
  return outcome === "unsure" && result ? [...result.doubtful] : [];
}

export function buildCornerCheck(raster: Raster, result: DetectionResult | null): CornerCheck {
  const outcome = detectionOutcome(result);
  return {
    raster,
    start: startQuad(result, raster.image.width, raster.image.height),
    outcome,
    doubtful: doubtfulCorners(result),
    targets: outcome === "failed" || !result ? { corners: [], edges: [] } : { corners: result.corners, edges: result.edges },
    oneBit: result?.reasons.includes("one-bit") ?? false,
  };
}
