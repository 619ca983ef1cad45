import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../../app/data/dbClient";
import { createChequesRepo, type ChequeRecord } from "../../app/data/repos/cheques";
import { createHistoryRepo } from "../../app/data/repos/history";
import { insertCheque, migratedDb } from "../../app/data/repos/testing/fixtures";
import type { ChequeStatus } from "../../app/model/cheque";
import { recordReprint, voidRows, type StatusWriter } from "./actionWrites";

let db: DbClient;
beforeEach(async () => {
  db = await migratedDb();
  const cheques: [string, ChequeStatus, string | null][] = [
    ["draft", "draft", null],
    ["printed", "printed", "2024-01-01T00:00:00.000Z"],
    ["exported", "exported_pdf", null],
    ["void", "void", null],
  ];
  for (const [id, status, printedAt] of cheques) {
    await insertCheque(db, { id, status, printedAt, payee: id, amount: "10", createdAt: "2024-01-01T00:00:00.000Z" });
  }
});

const read = async (...ids: string[]) => createHistoryRepo(db).getMany(ids);
const state = (records: ChequeRecord[]) => records.map((r) => [r.id, r.status, r.printedAt, r.printerName]);

/** The cheques repository, failing on the given write (counted from 1). */
function failingOn(call: number): StatusWriter & { setStatus: ReturnType<typeof vi.fn> } {
  const repo = createChequesRepo(db);
  let calls = 0;
  return {
    setStatus: vi.fn(async (...args: Parameters<StatusWriter["setStatus"]>) => {
      calls += 1;
      if (calls === call) throw new Error("disk full");
      return repo.setStatus(...args);
    }),
  };
}

describe("recording a reprint", () => {
  it("marks only the good ones, a draft printed and the others reprinted, at one time", async () => {
    const records = await read("draft", "printed", "exported");
    const now = vi.fn().mockReturnValueOnce("2024-03-10T16:00:00.000Z").mockReturnValue("later");
    await recordReprint(records, 2, "Office", createChequesRepo(db), now);
    expect(state(await read("draft", "printed", "exported"))).toEqual([
      ["draft", "printed", "2024-03-10T16:00:00.000Z", "Office"],
      ["printed", "reprinted", "2024-03-10T16:00:00.000Z", "Office"],
      ["exported", "exported_pdf", null, null],
    ]);
    expect(now).toHaveBeenCalledTimes(1);
  });

  it("keeps the writes made before one fails, and makes none after it", async () => {
    const records = await read("draft", "printed", "exported");
    const writer = failingOn(2);
    await expect(recordReprint(records, 3, "Office", writer, () => "T")).rejects.toThrow("disk full");
    expect(writer.setStatus).toHaveBeenCalledTimes(2);
    expect(state(await read("draft", "printed", "exported"))).toEqual([
      ["draft", "printed", "T", "Office"],
      ["printed", "printed", "2024-01-01T00:00:00.000Z", null],
      ["exported", "exported_pdf", null, null],
    ]);
  });
});

describe("voiding", () => {
  it("skips cheques already void and counts the others, changing nothing but the status", async () => {
    const rows = await read("void", "printed", "exported");
    expect(await voidRows(rows, createChequesRepo(db))).toBe(2);
    expect(state(await read("void", "printed", "exported"))).toEqual([
      ["void", "void", null, null],
      ["printed", "void", "2024-01-01T00:00:00.000Z", null],
      ["exported", "void", null, null],
    ]);
    const writer = failingOn(0);
    expect(await voidRows(await read("void"), writer)).toBe(0);
    expect(writer.setStatus).not.toHaveBeenCalled();
  });

  it("stops at a failing write, keeping the ones before", async () => {
    const writer = failingOn(2);
    await expect(voidRows(await read("draft", "printed", "exported"), writer)).rejects.toThrow("disk full");
    expect(state(await read("draft", "printed", "exported")).map((row) => row[1])).toEqual(["void", "printed", "exported_pdf"]);
    expect(writer.setStatus).toHaveBeenCalledTimes(2);
  });
});
