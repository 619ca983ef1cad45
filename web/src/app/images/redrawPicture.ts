/**
 * Redrawing a stored picture on a canvas: turned upright by its EXIF orientation, optionally
 * painted in one ink colour, and encoded again. The PDF writer and the print page need pictures
 * that are upright without any EXIF help, and a tint that is part of the pixels.
 */

export interface PictureBytes {
  bytes: Uint8Array;
  type: "png" | "jpg";
}

export interface RedrawRequest {
  /** Pixels as stored: a JPEG's EXIF orientation must already read 1 (`withUprightOrientation`). */
  bytes: Uint8Array;
  mimeType: string;
  /** The EXIF orientation (1 to 8) to apply while drawing. */
  orientation: number;
  /** "#rrggbb": every covered pixel takes this colour, keeping its coverage; null keeps the colours. */
  tint: string | null;
}

export type Matrix2d = [number, number, number, number, number, number];

/**
 * The canvas size and drawing transform that show a `w` × `h` stored picture upright for its EXIF
 * orientation (1 to 8); no transform for 1 or an unknown value.
 */
export function uprightTransform(orientation: number, w: number, h: number): { width: number; height: number; matrix: Matrix2d | null } {
  // Orientations 5 to 8 swap the sides. Each matrix maps a stored pixel to where it shows upright.
  const turned = orientation >= 5 && orientation <= 8;
  const matrices: Record<number, Matrix2d> = {
    2: [-1, 0, 0, 1, w, 0], // mirrored left to right
    3: [-1, 0, 0, -1, w, h], // half a turn
    4: [1, 0, 0, -1, 0, h], // mirrored top to bottom
    5: [0, 1, 1, 0, 0, 0], // mirrored about the main diagonal
    6: [0, 1, -1, 0, h, 0], // a quarter turn clockwise
    7: [0, -1, -1, 0, h, w], // mirrored about the other diagonal
    8: [0, -1, 1, 0, 0, w], // a quarter turn anticlockwise
  };
  return { width: turned ? h : w, height: turned ? w : h, matrix: matrices[orientation] ?? null };
}

/**
 * A PNG when tinted, else a JPEG at quality 0.92; null when the page has no 2D drawing context.
 * Fails when the bytes do not decode or the canvas cannot encode.
 */
export async function redrawPicture({ bytes, mimeType, orientation, tint }: RedrawRequest): Promise<PictureBytes | null> {
  const canvas = document.createElement("canvas");
  const context = canvas.getContext("2d");
  if (!context) return null;
  const bitmap = await createImageBitmap(new Blob([bytes.slice()], { type: mimeType }));
  try {
    const upright = uprightTransform(orientation, bitmap.width, bitmap.height);
    // Sizing the canvas also resets its context to a clean state.
    canvas.width = upright.width;
    canvas.height = upright.height;
    if (upright.matrix) context.setTransform(...upright.matrix);
    context.drawImage(bitmap, 0, 0);
    context.setTransform(1, 0, 0, 1, 0, 0);
    if (tint) {
      // Keeps only what the picture covers, in the ink colour, with the picture's own transparency.
      context.globalCompositeOperation = "source-in";
      context.fillStyle = tint;
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    const blob = await new Promise<Blob | null>((resolve) =>
      tint ? canvas.toBlob(resolve, "image/png") : canvas.toBlob(resolve, "image/jpeg", 0.92),
    );
    if (!blob) throw new Error(`the picture could not be encoded (${canvas.width} × ${canvas.height} px)`);
    return { bytes: new Uint8Array(await blob.arrayBuffer()), type: tint ? "png" : "jpg" };
  } finally {
    bitmap.close();
  }
}
