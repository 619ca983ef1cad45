// Picture loading in the real program: a PDF whose picture is JPEG 2000 is drawn by pdf.js with its
// worker and its decoder module served from the program's own assets, within the page's security
// policy; a camera JPEG turned by its EXIF orientation comes out upright.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { concatTransformationMatrix, drawObject, PDFDocument, PDFName, popGraphicsState, pushGraphicsState } from "pdf-lib";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { RasterSummary } from "@/app/scan/picture/testSeam";
import { withExifOrientation } from "@/app/images/testing/exif";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const RED = [200, 30, 30];
const BLUE = [30, 40, 200];

let work = "";
let session: DesktopSession | null = null;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-pictures-"));
  session = await launchDesktop();
  // A start on a busy machine may take most of the set-up's minute.
  await session.waitForStderr(READY, 45_000);
  await session.waitFor("return typeof window.__TALLYQUILL_PICTURE_TEST__?.loadRaster === 'function'");
  // Every policy violation the page sees from here on is kept for the checks below.
  await session.execute(`window.__tqViolations = []; document.addEventListener("securitypolicyviolation", (e) => window.__tqViolations.push(e.violatedDirective + " " + e.blockedURI));`);
}, 60_000);

afterAll(async () => {
  await session?.dispose();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** A picture, left half red and right half blue, as a binary PPM. */
function halvesPpm(width: number, height: number): Buffer {
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`, "ascii");
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) pixels.set(x < width / 2 ? RED : BLUE, (y * width + x) * 3);
  return Buffer.concat([header, pixels]);
}

async function jpxPdf(): Promise<Uint8Array> {
  writeFileSync(join(work, "halves.ppm"), halvesPpm(64, 48));
  execFileSync("opj_compress", ["-i", join(work, "halves.ppm"), "-o", join(work, "halves.jp2")], { stdio: "ignore" });
  const jp2 = readFileSync(join(work, "halves.jp2"));
  const pdf = await PDFDocument.create();
  const page = pdf.addPage([144, 108]);
  const image = pdf.context.register(pdf.context.stream(jp2, { Type: "XObject", Subtype: "Image", Width: 64, Height: 48, Filter: "JPXDecode" }));
  page.node.setXObject(PDFName.of("Im0"), image);
  page.pushOperators(pushGraphicsState(), concatTransformationMatrix(144, 0, 0, 108, 0, 0), drawObject("Im0"), popGraphicsState());
  return pdf.save();
}

const load = (bytes: Uint8Array, name: string, type: string, samples: { x: number; y: number }[]) =>
  session!.executeAsync<RasterSummary | { error: string }>(
    `const done = arguments[arguments.length - 1];
     window.__TALLYQUILL_PICTURE_TEST__.loadRaster(arguments[0], arguments[1], arguments[2], arguments[3]).then(done, (e) => done({ error: String(e) }));`,
    Buffer.from(bytes).toString("base64"),
    name,
    type,
    samples,
  );

const near = (actual: number[] | undefined, expected: number[]) => expected.every((value, i) => Math.abs((actual?.[i] ?? -999) - value) <= 12);

it("draws a JPEG 2000 picture of a PDF with pdf.js's worker and decoder from the program", async () => {
  const raster = await load(await jpxPdf(), "halves.pdf", "application/pdf", [
    { x: 100, y: 150 },
    { x: 300, y: 150 },
  ]);
  expect(raster).toMatchObject({ width: 400, height: 300, kind: "pdf", scaleSource: "pdf-page", mmPerPx: 0.127 });
  const { samples } = raster as RasterSummary;
  expect(near(samples[0], RED), `left ${samples[0]}`).toBe(true);
  expect(near(samples[1], BLUE), `right ${samples[1]}`).toBe(true);
  expect(await session!.execute<string[]>("return window.__tqViolations")).toEqual([]);
}, 60_000);

it("turns a JPEG upright by its EXIF orientation", async () => {
  // The program's own encoder makes the stored picture: 60 × 40, left half red, right half blue.
  const stored = await session!.executeAsync<string>(`
    const done = arguments[arguments.length - 1];
    const canvas = document.createElement("canvas");
    canvas.width = 60; canvas.height = 40;
    const c = canvas.getContext("2d");
    c.fillStyle = "rgb(${RED})"; c.fillRect(0, 0, 30, 40);
    c.fillStyle = "rgb(${BLUE})"; c.fillRect(30, 0, 30, 40);
    canvas.toBlob(async (blob) => {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      done(btoa(String.fromCharCode(...bytes)));
    }, "image/jpeg", 0.95);`);
  const rotated = withExifOrientation(new Uint8Array(Buffer.from(stored, "base64")), { orientation: 6 });
  // Orientation 6 is a quarter turn clockwise: upright it is 40 × 60, red on top, blue below.
  const raster = await load(rotated, "camera.jpg", "image/jpeg", [
    { x: 20, y: 10 },
    { x: 20, y: 50 },
  ]);
  expect(raster).toMatchObject({ width: 40, height: 60, kind: "image" });
  const { samples } = raster as RasterSummary;
  expect(near(samples[0], RED), `top ${samples[0]}`).toBe(true);
  expect(near(samples[1], BLUE), `bottom ${samples[1]}`).toBe(true);
}, 60_000);
