import { afterEach, describe, expect, it, vi } from "vitest";
import { templateV1 } from "@/app/model/testdata/oldTemplates";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { IMPORTED_AT, summed, utf8, writtenFile, writtenObject } from "../testing/files";
import { TransferError } from "../transferError";
import { readImportFiles, type PickedFile } from "./readImportFiles";

afterEach(() => vi.restoreAllMocks());

describe("readImportFiles", () => {
  it("reads every file on its own, in picking order, with a problem per refused file", async () => {
    const newer = await writtenObject();
    newer.schemaVersion = 7;
    const files: PickedFile[] = [
      { name: "big.tallyquill", tooBig: true },
      { name: "two.tallyquill", bytes: utf8(await writtenFile([sampleTemplate({ name: "A" }), sampleTemplate({ id: "b", name: "B" })])) },
      { name: "gone.tallyquill", unreadable: true },
      { name: "changed.tallyquill", bytes: utf8((await writtenFile()).replace('"Main account"', '"Main accounts"')) },
      { name: "newer.tallyquill", bytes: utf8(await summed(newer)) },
      { name: "old.cheque", bytes: utf8(JSON.stringify({ format: "tallyquill-template", formatVersion: 1, template: templateV1 })) },
      { name: "notes.txt", bytes: utf8("hello") },
    ];
    const read = await readImportFiles(files, IMPORTED_AT);
    expect(read.map((file) => [file.name, file.problem, file.legacy, file.candidates.map((c) => c.key)])).toEqual([
      ["big.tallyquill", "too_big", false, []],
      ["two.tallyquill", null, false, ["1:0", "1:1"]],
      ["gone.tallyquill", "unreadable", false, []],
      ["changed.tallyquill", "damaged", false, []],
      ["newer.tallyquill", "newer_version", false, []],
      ["old.cheque", null, true, ["5:0"]],
      ["notes.txt", "not_a_templates_file", false, []],
    ]);
    expect(read[1]!.candidates.map((c) => [c.template.name, c.template.createdAt])).toEqual([
      ["A", IMPORTED_AT.toISOString()],
      ["B", IMPORTED_AT.toISOString()],
    ]);
  });

  it("turns writing refusals and any other failure into unreadable, logging only the unexpected one", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failures = [
      new TransferError("nothing_to_export", "x"),
      new TransferError("cannot_export", "x"),
      new TransferError("too_many", "x"),
      new TypeError("boom"),
    ];
    let call = 0;
    const read = await readImportFiles(
      failures.map((_, i) => ({ name: `f${i}`, bytes: new Uint8Array(1) })),
      IMPORTED_AT,
      async () => Promise.reject(failures[call++]),
    );
    expect(read.map((file) => file.problem)).toEqual(["unreadable", "unreadable", "too_many", "unreadable"]);
    expect(warn).toHaveBeenCalledOnce();
    expect(warn.mock.calls[0]![0]).toBe("transfer: a picked file could not be read");
  });
});
