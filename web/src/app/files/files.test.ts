import { describe, expect, it, vi } from "vitest";
import { newField } from "../model/fields";
import { sampleTemplate } from "../model/testdata/sampleTemplate";
import { missingImageLabels } from "./missingImageLabels";
import { safeFileName } from "./safeFileName";
import { fileBytes, openChosenBytes, openChosenFile } from "./openChosenFile";
import { saveToChosenFile, type SaveToChosenFileDeps } from "./saveToChosenFile";

const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

describe("safeFileName", () => {
  const arabic150 = "ب".repeat(150);
  it.each([
    ["March/:April", "March-April"],
    ["pay\troll", "pay roll"],
    ["\\/:*?\"<>|", "-"],
    ["a / b", "a - b"],
    ["", "file"],
    ["  \u0000\u0007 ", "file"],
    ["  Salaries \n  March  ", "Salaries March"],
    [arabic150, "ب".repeat(100)],
  ])("%j → %j", (text, name) => {
    expect(safeFileName(text)).toBe(name);
  });

  it("drops a character that would pass 200 bytes whole, never a part of it", () => {
    const name = safeFileName(`${"a".repeat(198)}😀b`);
    expect(name).toBe("a".repeat(198));
    expect(safeFileName(`${"a".repeat(196)}😀b`)).toBe(`${"a".repeat(196)}😀`);
    expect(utf8Bytes(safeFileName("😀".repeat(80)))).toBe(200);
  });

  it("trims again after the cut", () => {
    expect(safeFileName(`${"a".repeat(199)} bc`)).toBe("a".repeat(199));
  });
});

describe("missingImageLabels", () => {
  const image = (id: string, label: { en: string; ar: string }, assetId: string | null, hidden = false) =>
    newField("image", {
      id,
      label,
      patch: { hidden, image: { assetId, opacity: 1, tint: null, sourceAssetId: null, crop: null, cropShape: null } },
    });

  it("names the visible image fields without a picture, in the asked language", () => {
    const template = sampleTemplate({
      fields: [
        image("stamp", { en: "Stamp", ar: "الختم" }, null),
        image("logo", { en: "Logo", ar: "الشعار" }, "asset-1"),
        image("signature", { en: "Signature", ar: "" }, null),
        image("hidden", { en: "Second signature", ar: "توقيع ثان" }, null, true),
        newField("payee", { id: "payee" }),
      ],
    });
    expect(missingImageLabels(template, "en")).toBe("Stamp · Signature");
    expect(missingImageLabels(template, "ar")).toBe("الختم · Signature");
  });

  it("falls back to the Arabic label, and is empty when nothing is missing", () => {
    expect(missingImageLabels(sampleTemplate({ fields: [image("s", { en: "", ar: "الختم" }, null)] }), "en")).toBe("الختم");
    expect(missingImageLabels(sampleTemplate(), "en")).toBe("");
  });
});

describe("saveToChosenFile", () => {
  const bytes = new Uint8Array([1, 2, 3]);
  const fakeDeps = (desktop: boolean, chosen: string | null) => {
    const deps = {
      desktop: () => desktop,
      chooseSavePath: vi.fn(async () => chosen),
      writeFile: vi.fn(async () => undefined),
      download: vi.fn(),
    } satisfies SaveToChosenFileDeps;
    return deps;
  };
  const xlsx = [{ name: "Excel", extensions: ["xlsx"] }];

  it.each([
    ["report.PDF ", xlsx],
    ["report.xlsx", [{ name: "PDF", extensions: [" .PdF "] }]],
    ["report.xlsx", [xlsx[0]!, { name: "Any", extensions: ["pdf"] }]],
  ])("refuses %j with %j before any dialog or download", async (name, filters) => {
    for (const desktop of [true, false]) {
      const deps = fakeDeps(desktop, "/tmp/x");
      await expect(saveToChosenFile(bytes, name, filters, deps)).rejects.toThrow(/PDF/);
      expect(deps.chooseSavePath).not.toHaveBeenCalled();
      expect(deps.download).not.toHaveBeenCalled();
    }
  });

  it("lets a name that only contains pdf through", async () => {
    const deps = fakeDeps(true, "/home/a/pdf-report.xlsx");
    await expect(saveToChosenFile(bytes, "pdf-report.xlsx", [{ name: "Excel", extensions: ["xlsx", "pdfx"] }], deps)).resolves.toBe(
      "/home/a/pdf-report.xlsx",
    );
  });

  it("in the desktop program writes the bytes where the dialog answered", async () => {
    const deps = fakeDeps(true, "/home/a/March.xlsx");
    await expect(saveToChosenFile(bytes, "March.xlsx", xlsx, deps)).resolves.toBe("/home/a/March.xlsx");
    expect(deps.chooseSavePath).toHaveBeenCalledWith({ defaultPath: "March.xlsx", filters: xlsx });
    expect(deps.writeFile).toHaveBeenCalledWith("/home/a/March.xlsx", bytes);
  });

  it("answers null and writes nothing when the dialog is closed", async () => {
    const deps = fakeDeps(true, null);
    await expect(saveToChosenFile(bytes, "March.xlsx", xlsx, deps)).resolves.toBeNull();
    expect(deps.writeFile).not.toHaveBeenCalled();
  });

  it("in a plain browser offers a download under the name", async () => {
    const deps = fakeDeps(false, null);
    await expect(saveToChosenFile(bytes, "March.xlsx", xlsx, deps)).resolves.toBe("March.xlsx");
    expect(deps.download).toHaveBeenCalledWith(bytes, "March.xlsx");
    expect(deps.chooseSavePath).not.toHaveBeenCalled();
  });
});

describe("openChosenFile", () => {
  const filters = [{ name: "Pictures", extensions: ["pdf", "png", "jpg", "jpeg"] }];

  it("reads the chosen path into a named, typed file", async () => {
    const readFile = vi.fn(async () => new Uint8Array([1, 2, 3]));
    const chooseOpenPath = vi.fn(async () => "C:\\Scans\\cheque.JPG");
    const file = await openChosenFile(filters, { chooseOpenPath, readFile });
    expect(chooseOpenPath).toHaveBeenCalledWith({ filters });
    expect(readFile).toHaveBeenCalledWith("C:\\Scans\\cheque.JPG");
    expect(file).toMatchObject({ name: "cheque.JPG", type: "image/jpeg", size: 3 });
    // Its bytes as read, and the same read back out of the file.
    expect([...(await fileBytes(file!))]).toEqual([1, 2, 3]);
    expect([...new Uint8Array(await file!.arrayBuffer())]).toEqual([1, 2, 3]);
    expect([...(await fileBytes(new File([new Uint8Array([4, 5])], "dropped.csv")))]).toEqual([4, 5]);
  });

  it("reads nothing when the dialog is closed", async () => {
    const readFile = vi.fn(async () => new Uint8Array());
    expect(await openChosenFile(filters, { chooseOpenPath: async () => null, readFile })).toBeNull();
    expect(await openChosenBytes(filters, { chooseOpenPath: async () => null, readFile })).toBeNull();
    expect(readFile).not.toHaveBeenCalled();
  });

  it("gives a reader of bytes the chosen file's name and the very bytes the host read", async () => {
    const read = new Uint8Array([7, 8, 9]);
    const chosen = await openChosenBytes(filters, { chooseOpenPath: async () => "/home/a/May payments.csv", readFile: async () => read });
    expect(chosen).not.toBeInstanceOf(File);
    expect(chosen?.name).toBe("May payments.csv");
    expect(await fileBytes(chosen!)).toBe(read);
  });
});
