/** Test pictures drawn in a page, and pixels read back as the page decodes them. */

export interface Mark {
  x: number;
  y: number;
  w: number;
  h: number;
  /** Any CSS colour, transparent ones included. */
  color: string;
}

export interface TestPicture {
  width: number;
  height: number;
  type: "image/png" | "image/jpeg";
  /** Filled first over the whole picture; none leaves a PNG transparent. */
  background?: string;
  marks: Mark[];
}

/** Draws a picture on a canvas and encodes it (a JPEG at quality 0.95). */
export async function drawPicture(picture: TestPicture): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("2D canvas unavailable");
  if (picture.background) {
    context.fillStyle = picture.background;
    context.fillRect(0, 0, picture.width, picture.height);
  }
  for (const mark of picture.marks) {
    context.clearRect(mark.x, mark.y, mark.w, mark.h);
    context.fillStyle = mark.color;
    context.fillRect(mark.x, mark.y, mark.w, mark.h);
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, picture.type, 0.95));
  if (!blob) throw new Error("encode failed");
  return new Uint8Array(await blob.arrayBuffer());
}

export interface PixelSamples {
  width: number;
  height: number;
  /** RGBA per point. */
  samples: number[][];
}

/** Decodes a picture (applying any EXIF orientation, as pages show pictures) and reads RGBA at points. */
export async function samplePixels(bytes: Uint8Array, type: string, points: [number, number][]): Promise<PixelSamples> {
  const bitmap = await createImageBitmap(new Blob([bytes.slice()], { type }), { imageOrientation: "from-image" });
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("2D canvas unavailable");
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const samples = points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data));
  return { width: canvas.width, height: canvas.height, samples };
}

/**
 * The camera picture both suites turn: stored 64 × 32 px with a red block top left, green top
 * right, blue bottom left and white elsewhere, each block 16 px square.
 */
export const CAMERA_PICTURE: TestPicture = {
  width: 64,
  height: 32,
  type: "image/jpeg",
  background: "#ffffff",
  marks: [
    { x: 0, y: 0, w: 16, h: 16, color: "#ff0000" },
    { x: 48, y: 0, w: 16, h: 16, color: "#00ff00" },
    { x: 0, y: 16, w: 16, h: 16, color: "#0000ff" },
  ],
};

/** The centres of the four corner blocks of a picture `w` × `h`: top left, top right, bottom left, bottom right. */
export function cornerPoints(w: number, h: number): [number, number][] {
  return [
    [8, 8],
    [w - 8, 8],
    [8, h - 8],
    [w - 8, h - 8],
  ];
}
