/**
 * A one-bit scan of a cheque on a light lid shows the paper's edge only where the paper itself
 * turned black: white paper on a white lid leaves no edge at all, and a printed border rule a few
 * millimetres inside makes a clean outline of its own. A side is the paper's edge only when the
 * picture steps across it from the lid outside to dark inside.
 */
import { SIDE_NAMES, type Quad, type SideName, type WorkImage } from "../types";
import { alongSide, bilinear, sideAxes } from "./profile";

/** The inside must be darker than the lid outside by this share of the lid's level. */
const STEP_SHARE = 0.4;

/**
 * The sides of the quad across which the picture does not step from the lid to dark; sides whose
 * outside lies mostly beyond the picture are not judged.
 * @param r work pixels per millimetre
 * @param blur the blur radius the black-and-white picture went through
 */
export function sidesWithoutPaperStep(image: WorkImage, quad: Quad, r: number, background: number, blur: number): SideName[] {
  const near = blur + Math.max(1, 0.5 * r);
  const far = blur + Math.max(3, 2.5 * r);
  const inPicture = (x: number, y: number) => x >= 0 && y >= 0 && x <= image.width && y <= image.height;
  const lacking: SideName[] = [];
  SIDE_NAMES.forEach((side, k) => {
    const axes = sideAxes(quad[k]!, quad[(k + 1) % 4]!);
    if (axes.length < 8) return;
    let inside = 0;
    let outside = 0;
    let samples = 0;
    let n = 0;
    let seen = 0;
    for (let t = 0.1 * axes.length; t <= 0.9 * axes.length; t += 2) {
      seen++;
      const outer = alongSide(axes, t, far);
      if (!inPicture(outer.x, outer.y)) continue;
      for (let o = near; o <= far; o += 1) {
        const a = alongSide(axes, t, -o);
        const b = alongSide(axes, t, o);
        inside += bilinear(image, a.x, a.y);
        outside += bilinear(image, b.x, b.y);
        samples++;
      }
      n++;
    }
    if (n === 0 || n < 0.5 * seen) return;
    if ((outside - inside) / samples < STEP_SHARE * background) lacking.push(side);
  });
  return lacking;
}
