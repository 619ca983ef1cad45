import { readFileSync } from "node:fs";
import { decodePDFRawStream, PDFDict, PDFDocument, PDFName, PDFRawStream } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { chequeOf, fieldOf, imageOp, textOp } from "../cheque/testing/renders";
import type { FieldFont } from "../model/template";
import type { CrossingOp, FieldRender, LineOp } from "../render/types";
import { loadNodeFont, nodeFontPath } from "./testing/nodeFonts";
import { expectedLine, readLines } from "./testing/readBack";
import { PT_PER_MM, writeChequesPdf, type PdfWriterDeps, type SharedFonts } from "./writeChequesPdf";

const k = PT_PER_MM;

const latin: FieldFont = { family: "Noto Sans", sizePt: 11, weight: 400, color: "#102030", letterSpacing: 0 };
const arabic: FieldFont = { family: "Noto Naskh Arabic", sizePt: 14, weight: 700, color: "#000000", letterSpacing: 0 };

/** A 1 × 1 PNG. */
const PNG = Uint8Array.from(
  Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==", "base64"),
);

function deps(loads: string[] = []): PdfWriterDeps {
  return {
    loadFont: loadNodeFont,
    loadImage: async (assetId, tint) => {
      loads.push(`${assetId}|${tint ?? ""}`);
      return { bytes: PNG, type: "png" };
    },
  };
}

const MM_005 = 0.05 * k;

describe("writeChequesPdf", () => {
  it("gives each cheque a page of its own size, with the title and creator", async () => {
    const bytes = await writeChequesPdf([chequeOf([], 175, 80), chequeOf([], 200, 90)], deps(), {
      title: "Bank Misr",
      creator: "Tallyquill",
    });
    const doc = await PDFDocument.load(bytes, { updateMetadata: false });
    const sizes = doc.getPages().map((page) => page.getSize());
    expect(sizes[0]!.width).toBeCloseTo(496.06, 2);
    expect(sizes[0]!.height).toBeCloseTo(226.77, 2);
    expect(sizes[1]!.width).toBeCloseTo(566.93, 2);
    expect(doc.getTitle()).toBe("Bank Misr");
    expect(doc.getCreator()).toBe("Tallyquill");
    expect(doc.getProducer()).toBe("Tallyquill");
  });

  const cases = [
    ["English, left", textOp("f", { text: "Pay Ada Lovelace", align: "left" })],
    ["English, centre", textOp("f", { text: "Pay Ada Lovelace", align: "center", scaleX: 0.8 })],
    ["English, right", textOp("f", { text: "Pay Ada Lovelace", align: "right" })],
    ["Arabic, right", textOp("f", { text: "شركة الأمل للتجارة", dir: "rtl", align: "right", font: arabic, h: 10 })],
    ["Arabic, centre", textOp("f", { text: "شركة الأمل للتجارة", dir: "rtl", align: "center", font: arabic, h: 10 })],
    ["Arabic, left", textOp("f", { text: "شركة الأمل للتجارة", dir: "rtl", align: "left", font: arabic, h: 10 })],
  ] as const;

  it.each(cases)("puts a line where the model says (%s), within 0.05 mm", async (_name, op) => {
    const lines = readLines(await writeChequesPdf([chequeOf([fieldOf("f", [op])])], deps()));
    expect(lines).toHaveLength(1);
    const line = lines[0]!;
    const expected = expectedLine(op);
    expect(Math.abs(line.xMin - expected.left)).toBeLessThan(MM_005);
    expect(Math.abs(line.xMax - expected.right)).toBeLessThan(MM_005);
    // pdftotext's box starts one ascent above the baseline.
    expect(Math.abs(line.yMin + expected.ascent - expected.baseline)).toBeLessThan(MM_005);
  });

  it("gives text readers the widths and characters of the drawn glyphs", async () => {
    const op = textOp("f", { text: "Pay Ada Lovelace" });
    const [line] = readLines(await writeChequesPdf([chequeOf([fieldOf("f", [op])])], deps()));
    expect(line?.text).toBe("Pay Ada Lovelace");
  });

  it("turns a field 90° clockwise about the centre of its first zone", async () => {
    const op = textOp("f", { text: "Pay Ada", x: 40, y: 30, w: 60, h: 8 });
    const field: FieldRender = fieldOf("f", [op], 90);
    const [line] = readLines(await writeChequesPdf([chequeOf([field])], deps()));
    const expected = expectedLine(op);
    const ox = field.originX * k;
    const oy = field.originY * k;
    // Turned clockwise (y down): a point (x, y) goes to (ox - (y - oy), oy + (x - ox)); the line
    // now runs down the page and its glyphs' tops face right.
    const baselineX = ox - (expected.baseline - oy);
    expect(Math.abs(line!.yMin - (oy + (expected.left - ox)))).toBeLessThan(MM_005);
    expect(Math.abs(line!.yMax - (oy + (expected.right - ox)))).toBeLessThan(MM_005);
    expect(Math.abs(line!.xMax - expected.ascent - baselineX)).toBeLessThan(MM_005);
  });

  it("draws a crossing's two lines (h - t) / 2 above and below the middle, t thick", async () => {
    const crossing: CrossingOp = {
      kind: "crossing",
      fieldId: "c",
      x: 20,
      y: 10,
      w: 50,
      h: 6,
      thickness: 0.5,
      color: "#000000",
      text: "",
      dir: "ltr",
      font: latin,
    };
    const line: LineOp = { kind: "line", fieldId: "l", x1: 10, y1: 70, x2: 60, y2: 70, thickness: 0.3, color: "#ff0000" };
    const bytes = await writeChequesPdf([chequeOf([fieldOf("c", [crossing]), fieldOf("l", [line])])], deps());
    const doc = await PDFDocument.load(bytes, { updateMetadata: false });
    const content = pageContent(doc);
    const strokes = [...content.matchAll(/([\d.]+) w\n\[\] 0 d\n([\d.]+) ([\d.]+) m\n[\d. ]+ m\n([\d.]+) ([\d.]+) l/g)].map((m) =>
      m.slice(1, 6).map(Number),
    );
    const height = 80 * k;
    const middle = height - 13 * k;
    expect(strokes).toHaveLength(3);
    const [upper, lower, plain] = strokes;
    expect(upper![0]).toBeCloseTo(0.5 * k, 4);
    expect(upper![2]).toBeCloseTo(middle + 2.75 * k, 4);
    expect(lower![2]).toBeCloseTo(middle - 2.75 * k, 4);
    expect([upper![1], upper![3]]).toEqual([expect.closeTo(20 * k, 4), expect.closeTo(70 * k, 4)]);
    expect(plain).toEqual([0.3 * k, 10 * k, height - 70 * k, 60 * k, height - 70 * k].map((v) => expect.closeTo(v, 4)));
  });

  it("embeds a stamp once for two cheques and fits a picture wider than its zone to the zone's width", async () => {
    const loads: string[] = [];
    const stamp = fieldOf("s", [imageOp("s", "stamp", null, { x: 10, y: 10, w: 30, h: 60 })]);
    const bytes = await writeChequesPdf([chequeOf([stamp]), chequeOf([stamp])], deps(loads));
    expect(loads).toEqual(["stamp|"]);
    const doc = await PDFDocument.load(bytes, { updateMetadata: false });
    const images = doc.context
      .enumerateIndirectObjects()
      .map(([, object]) => object)
      .filter((object): object is PDFRawStream => object instanceof PDFRawStream && object.dict.get(PDFName.of("Subtype")) === PDFName.of("Image"));
    // A picture with transparency is an image and its soft mask.
    const masks = new Set(images.map((image) => image.dict.get(PDFName.of("SMask"))).filter(Boolean).map((ref) => doc.context.lookup(ref)));
    expect(images.filter((image) => !masks.has(image))).toHaveLength(1);
    // A square picture in a 30 × 60 mm zone: 30 mm wide, centred vertically.
    const content = pageContent(doc);
    const at = /1 0 0 1 ([\d.]+) ([\d.]+) cm/.exec(content);
    const size = /([\d.]+) 0 0 ([\d.]+) 0 0 cm\n(?:1 0 0 1 0 0 cm\n)?\/\S+ Do/.exec(content);
    const bottom = 80 * k - 10 * k - 60 * k + 15 * k;
    expect([...(at?.slice(1, 3) ?? []), ...(size?.slice(1, 3) ?? [])].map(Number)).toEqual([10 * k, bottom, 30 * k, 30 * k].map((v) => expect.closeTo(v, 4)));
  });

  it("embeds each font whole: its stream is as long as the TrueType file", async () => {
    const ops = [textOp("a", { text: "Ada" }), textOp("b", { text: "أحمد", dir: "rtl", font: arabic })];
    const bytes = await writeChequesPdf([chequeOf([fieldOf("a", [ops[0]!]), fieldOf("b", [ops[1]!])])], deps());
    const doc = await PDFDocument.load(bytes, { updateMetadata: false });
    const fonts = doc.context
      .enumerateIndirectObjects()
      .map(([, object]) => object)
      .filter((object): object is PDFDict => object instanceof PDFDict && object.has(PDFName.of("FontFile2")))
      .map((descriptor) => doc.context.lookup(descriptor.get(PDFName.of("FontFile2"))))
      .filter((stream): stream is PDFRawStream => stream instanceof PDFRawStream);
    const files = [nodeFontPath("Noto Sans", 400), nodeFontPath("Noto Naskh Arabic", 700)].map((path) => readFileSync(path));
    expect(fonts).toHaveLength(2);
    for (const font of fonts) {
      const decoded = decodePDFRawStream(font).decode();
      expect(files.some((file) => file.length === decoded.length && file.equals(Buffer.from(decoded)))).toBe(true);
    }
  });

  it("writes the documents of one print from fonts parsed and compressed once, each document whole", async () => {
    const shared: SharedFonts = { parsed: new WeakMap(), compressed: new WeakMap() };
    const fontFile = (bytes: Uint8Array) => {
      const doc = PDFDocument.load(bytes, { updateMetadata: false });
      return doc.then((loaded) =>
        loaded.context
          .enumerateIndirectObjects()
          .map(([, object]) => object)
          .filter((object): object is PDFDict => object instanceof PDFDict && object.has(PDFName.of("FontFile2")))
          .map((descriptor) => Buffer.from(decodePDFRawStream(loaded.context.lookup(descriptor.get(PDFName.of("FontFile2"))) as PDFRawStream).decode())),
      );
    };
    const cheque = (text: string) => [chequeOf([fieldOf("f", [textOp("f", { text, dir: "rtl", align: "right", font: arabic, h: 10 })])])];
    const texts = ["شركة الأمل", "مائة جنيه فقط", "شركة الأمل"];
    const documents: Uint8Array[] = [];
    for (const text of texts) documents.push(await writeChequesPdf(cheque(text), { ...deps(), shared }));
    // Each reads back as the same cheque written alone, and embeds the font whole.
    for (const [index, text] of texts.entries()) {
      expect(readLines(documents[index]!)).toEqual(readLines(await writeChequesPdf(cheque(text), deps())));
    }
    const [first, second] = await Promise.all([fontFile(documents[0]!), fontFile(documents[1]!)]);
    expect(first).toHaveLength(1);
    expect(second![0]!.equals(first![0]!)).toBe(true);
    expect(second![0]!.equals(readFileSync(nodeFontPath("Noto Naskh Arabic", 700)))).toBe(true);
  });

  it("fails the whole PDF when a font cannot be loaded", async () => {
    const failing: PdfWriterDeps = { ...deps(), loadFont: async () => Promise.reject(new Error("font Cairo-Regular.ttf could not be loaded: 404")) };
    await expect(writeChequesPdf([chequeOf([fieldOf("f", [textOp("f")])])], failing)).rejects.toThrow("could not be loaded");
  });
});

function pageContent(doc: PDFDocument): string {
  const contents = doc.getPages()[0]!.node.Contents();
  const streams = contents instanceof PDFRawStream ? [contents] : [];
  if (!(contents instanceof PDFRawStream) && contents) {
    const array = contents as unknown as { asArray(): unknown[] };
    for (const ref of array.asArray()) {
      const stream = doc.context.lookup(ref as never);
      if (stream instanceof PDFRawStream) streams.push(stream);
    }
  }
  return streams.map((stream) => new TextDecoder().decode(decodePDFRawStream(stream).decode())).join("\n");
}


