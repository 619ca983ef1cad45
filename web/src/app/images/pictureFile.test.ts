import { describe, expect, it } from "vitest";
import { pictureExtensionOf, PictureFileError, readPictureFile, type DecodeSize } from "./pictureFile";
import { jpegStructure } from "./testing/jpegSegments";

const bytes = (...values: number[]) => new Uint8Array(values);
const PNG = bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13);
const JPEG = jpegStructure();
const GIF = new TextEncoder().encode("GIF89a\x01\x00\x01\x00");

describe("pictureExtensionOf", () => {
  it.each([
    ["PNG signature", PNG, "png"],
    ["JPEG start of image and a segment", JPEG, "jpg"],
    ["GIF", GIF, null],
    ["JPEG start without a segment marker", bytes(0xff, 0xd8, 0x00), null],
    ["PNG signature cut short", PNG.subarray(0, 7), null],
    ["empty", bytes(), null],
  ])("%s", (_, input, expected) => {
    expect(pictureExtensionOf(input)).toBe(expected);
  });
});

describe("readPictureFile", () => {
  const size: DecodeSize = async () => ({ width: 640, height: 320 });

  it("takes the type from the bytes, whatever the file is called", async () => {
    const file = new File([JPEG], "logo.PNG.exe");
    await expect(readPictureFile(file, size)).resolves.toMatchObject({ ext: "jpg", width: 640, height: 320 });
  });

  it.each([
    ["a GIF named .png", new File([GIF], "tile.png"), size, "type"],
    ["a PNG that does not decode", new File([PNG], "tile.png"), (async () => Promise.reject(new Error("broken"))) as DecodeSize, "decode"],
    ["a PNG that decodes to nothing", new File([PNG], "tile.png"), (async () => ({ width: 0, height: 0 })) as DecodeSize, "decode"],
    // A decoder draws it, the missing part grey.
    ["a JPEG cut short", new File([JPEG.slice(0, JPEG.length - 6)], "stamp.jpg"), size, "decode"],
  ])("refuses %s", async (_, file, decode, problem) => {
    const failure = await readPictureFile(file, decode).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(PictureFileError);
    expect((failure as PictureFileError).problem).toBe(problem);
  });
});
