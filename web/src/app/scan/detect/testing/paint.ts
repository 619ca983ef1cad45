/** Small work images drawn from a function of the position, for tests (never shipped). */
import { mulberry32 } from "../random";
import type { WorkImage } from "../types";

/** Each pixel the mean of `value` at 4 × 4 points inside it, so edges fall between pixels as in a scan. */
export function paint(width: number, height: number, value: (x: number, y: number) => number): WorkImage {
  const data = new Float32Array(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let sum = 0;
      for (let j = 0; j < 4; j++) for (let i = 0; i < 4; i++) sum += value(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
      data[y * width + x] = sum / 16;
    }
  }
  return { width, height, data };
}

/** The image with seeded Gaussian noise of the given standard deviation added. */
export function withNoise(image: WorkImage, sigma: number, seed = 7): WorkImage {
  const random = mulberry32(seed);
  const data = Float32Array.from(image.data, (v) => v + sigma * Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random()));
  return { ...image, data };
}

/** Inside the quadrilateral (corners clockwise on screen)? */
export function insideQuad(corners: readonly { x: number; y: number }[], x: number, y: number): boolean {
  return corners.every((a, k) => {
    const b = corners[(k + 1) % corners.length]!;
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) >= 0;
  });
}
