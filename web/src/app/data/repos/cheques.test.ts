import { afterEach, describe, expect, it, vi } from "vitest";
import { createChequesRepo, type NewCheque } from "./cheques";
import { chequeValues, migratedDb, recordingDb, sampleSnapshot, steppingClock } from "./testing/fixtures";

afterEach(() => vi.restoreAllMocks());

async function setUp() {
  const db = recordingDb(await migratedDb());
  const clock = steppingClock();
  return { db, clock, repo: createChequesRepo(db, clock) };
}

const draft = (payee: string, amount: string, extra: Partial<NewCheque> = {}): NewCheque => ({
  templateId: "tpl-1",
  snapshot: sampleSnapshot(),
  values: chequeValues(payee, amount),
  status: "draft",
  ...extra,
});

describe("cheques", () => {
  it("creates a record with its defaults and stores the amount as a number (0 when it is not one)", async () => {
    const { db, repo } = await setUp();
    const created = await repo.create(draft("Sara", "12.5", { batchId: "b1" }));
    expect(created).toMatchObject({
      id: "id-1",
      batchId: "b1",
      serialNo: null,
      printedAt: null,
      printerName: null,
      outputPath: null,
      language: null,
      createdAt: "2026-03-01T09:00:00.000Z",
    });
    expect(await repo.get("id-1")).toEqual(created);
    await repo.create(draft("Omar", "twelve"));
    const rows = await db.select<{ amount: number; minor: number }>(
      "SELECT amount, CAST(ROUND(amount * 100) AS INTEGER) AS minor FROM cheques ORDER BY id",
    );
    expect(rows).toEqual([
      { amount: 12.5, minor: 1250 },
      { amount: 0, minor: 0 },
    ]);
  });

  it("refuses an invalid snapshot or values before writing", async () => {
    const { db, repo } = await setUp();
    const bad = { ...draft("Sara", "1"), snapshot: { ...sampleSnapshot(), widthMm: -1 } };
    await expect(repo.create(bad)).rejects.toThrow();
    await expect(repo.updateValues("x", { payee: 5 } as never)).rejects.toThrow();
    expect(db.calls.filter((c) => /INSERT|UPDATE/.test(c.query))).toEqual([]);
  });

  it("changes only drafts: updateDraft, markExported and removeDrafts leave a printed cheque alone", async () => {
    const { repo } = await setUp();
    const printed = await repo.create(draft("Sara", "100"));
    await repo.setStatus(printed.id, "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Default" });
    const open = await repo.create(draft("Omar", "50"));

    const content = { values: chequeValues("Changed", "1"), snapshot: sampleSnapshot(), language: "en" as const };
    await repo.updateDraft(printed.id, content);
    expect(await repo.markExported(printed.id, "/tmp/a.pdf", content)).toBe(false);
    await repo.removeDrafts([printed.id, open.id]);

    expect(await repo.get(printed.id)).toMatchObject({
      status: "printed",
      values: { payee: "Sara" },
      printerName: "Default",
      outputPath: null,
    });
    expect(await repo.get(open.id)).toBeNull();

    const another = await repo.create(draft("Lina", "5"));
    expect(await repo.markExported(another.id, "/tmp/b.pdf", content)).toBe(true);
    expect(await repo.get(another.id)).toMatchObject({ status: "exported_pdf", outputPath: "/tmp/b.pdf", language: "en", values: { payee: "Changed" } });
  });

  it("writes, updates and marks many cheques in a few statements, each as the one-at-a-time writes would", async () => {
    const { db, repo } = await setUp();
    const printed = await repo.create(draft("Kept", "1"));
    await repo.setStatus(printed.id, "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Default" });
    const many = Array.from({ length: 1201 }, (_, i) => draft(`Payee ${i}`, `${i}.05`, { batchId: "b1", language: "ar" }));
    db.calls.length = 0;
    const created = await repo.createMany(many);
    expect(db.calls).toHaveLength(3); // 500 + 500 + 201 rows
    expect(created.map((c) => c.values.payee)).toEqual(many.map((c) => c.values.payee));
    expect(await repo.get(created[1200]!.id)).toEqual(created[1200]);
    expect(await db.select("SELECT COUNT(*) AS n, SUM(CAST(ROUND(amount * 100) AS INTEGER)) AS minor FROM cheques WHERE batch_id = 'b1'")).toEqual([
      { n: 1201, minor: 1201 * 5 + 100 * (1200 * 1201) / 2 },
    ]);

    // Drafts change; the printed cheque stays as it is. Statuses answer only what exists.
    const content = (payee: string) => ({ values: chequeValues(payee, "7.25"), snapshot: sampleSnapshot(), language: "en" as const });
    await repo.updateDrafts([...created.slice(0, 600).map((c) => ({ id: c.id, content: content(`New ${c.values.payee}`) })), { id: printed.id, content: content("Changed") }]);
    expect(await repo.get(created[599]!.id)).toMatchObject({ values: { payee: "New Payee 599", amount: "7.25" }, language: "en", status: "draft" });
    expect(await repo.get(created[600]!.id)).toMatchObject({ values: { payee: "Payee 600" }, language: "ar" });
    expect(await db.select("SELECT payee, amount FROM cheques WHERE id = ?", [created[0]!.id])).toEqual([{ payee: "New Payee 0", amount: 7.25 }]);
    expect(await repo.get(printed.id)).toMatchObject({ values: { payee: "Kept" }, status: "printed" });
    expect(await repo.statusesOf([printed.id, created[0]!.id, "gone"])).toEqual(new Map([[printed.id, "printed"], [created[0]!.id, "draft"]]));

    const mark = { printedAt: "2026-03-02T08:00:00.000Z", printerName: "Office HP" };
    await repo.markPrinted(created.map((c) => c.id), mark);
    expect(await db.select("SELECT status, printed_at AS at, printer_name AS printer, COUNT(*) AS n FROM cheques GROUP BY 1, 2, 3 ORDER BY n")).toEqual([
      { status: "printed", at: "2026-03-01T10:00:00.000Z", printer: "Default", n: 1 },
      { status: "printed", at: mark.printedAt, printer: "Office HP", n: 1201 },
    ]);
  });

  it("carries batch rows and sent marks in the bulk writes exactly as the one-at-a-time writes do", async () => {
    const { db, repo } = await setUp();
    const first = { at: "2026-03-02T08:00:00.000Z", printerName: "Office HP" };
    const second = { at: "2026-03-02T09:00:00.000Z", printerName: "Back Room" };
    const inputs = [draft("A", "1", { batchId: "b1", batchRow: "7", sent: first }), draft("B", "2", { batchId: "b1", batchRow: "8" })];
    const content = (payee: string) => ({ values: chequeValues(payee, "3"), snapshot: sampleSnapshot(), language: "en" as const });
    const stored = (ids: string[]) =>
      db.select(
        "SELECT payee, batch_row, sent_at, printer_name, status, printed_at FROM cheques WHERE id IN (SELECT value FROM json_each(?)) ORDER BY batch_row",
        [JSON.stringify(ids)],
      );

    const one = [await repo.create(inputs[0]!), await repo.create(inputs[1]!)].map((c) => c.id);
    const many = (await repo.createMany(inputs)).map((c) => c.id);
    expect(await stored(many)).toEqual(await stored(one));
    expect(await stored(many)).toMatchObject([{ batch_row: "7", sent_at: first.at, printer_name: "Office HP" }, { batch_row: "8", sent_at: null }]);

    // Without a mark a draft keeps the one it has; with one it takes it.
    await repo.updateDraft(one[0]!, content("A2"));
    await repo.updateDraft(one[1]!, content("B2"), second);
    await repo.updateDrafts([
      { id: many[0]!, content: content("A2") },
      { id: many[1]!, content: content("B2"), sent: second },
    ]);
    expect(await stored(many)).toEqual(await stored(one));
    expect(await stored(many)).toMatchObject([{ sent_at: first.at }, { sent_at: second.at, printer_name: "Back Room" }]);

    // Answered without a printer named, each is recorded on the printer it was sent to.
    const at = "2026-03-03T08:00:00.000Z";
    for (const id of one) await repo.setStatus(id, "printed", { printedAt: at, printerName: (await repo.get(id))?.printerName ?? "" });
    await repo.markPrinted(many, { printedAt: at, printerName: null });
    expect(await stored(many)).toEqual(await stored(one));
    expect((await stored(many)).map((row) => row.printer_name)).toEqual(["Office HP", "Back Room"]);
  });

  it("lists with filters, answers the empty list for no statuses without a statement, and skips unreadable rows", async () => {
    const { db, repo } = await setUp();
    await repo.create(draft("50% Partners", "10"));
    await repo.create(draft("500 Partners", "10"));
    await repo.create(draft("Sara", "10", { status: "printed" }));
    await db.execute("UPDATE cheques SET values_json = '{oops' WHERE id = 'id-2'");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    expect((await repo.list()).map((c) => c.id)).toEqual(["id-3", "id-1"]);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^cheques: record id-2 could not be read: /));
    expect((await repo.list({ payee: "50%" })).map((c) => c.id)).toEqual(["id-1"]);
    expect((await repo.list({ statuses: ["printed"] })).map((c) => c.id)).toEqual(["id-3"]);

    const before = db.calls.length;
    expect(await repo.list({ statuses: [] })).toEqual([]);
    expect(db.calls.length).toBe(before);
  });

  it("finds printed duplicates by payee, stored amount and date, and counts printed cheques per template", async () => {
    const { repo } = await setUp();
    await repo.create(draft("Sara", "1500", { status: "printed" }));
    await repo.create(draft("Sara", "1500.00", { status: "reprinted", templateId: "tpl-2" }));
    await repo.create(draft("Sara", "1500", { status: "draft" }));
    await repo.create(draft("Sara", "1500", { status: "exported_pdf" }));
    expect((await repo.findPrintedDuplicates("Sara", "1500.0", "2026-03-01")).map((c) => c.id).sort()).toEqual(["id-1", "id-2"]);
    expect(await repo.findPrintedDuplicates("Sara", "1500", "2026-03-02")).toEqual([]);
    expect(await repo.printedCountByTemplate()).toEqual({ "tpl-1": 1, "tpl-2": 1 });
  });

  it("keeps a draft sent to a printer through every removal until it is answered for, and finds it as a sent duplicate", async () => {
    const { repo } = await setUp();
    const sent = { at: "2026-03-02T08:00:00.000Z", printerName: "Default" };
    const single = await repo.create(draft("Sara", "1500", { sent }));
    const batched = await repo.create(draft("Sara", "1500", { batchId: "b1", sent: { ...sent, at: "2026-03-02T09:00:00.000Z" } }));
    const waiting = await repo.create(draft("Sara", "1500"));
    const other = await repo.create(draft("Omar", "1500", { sent: { ...sent, at: "2026-03-02T07:00:00.000Z" } }));

    await repo.removeDrafts([single.id, batched.id]);
    expect(await repo.removeAbandonedDrafts()).toBe(1);
    expect(await repo.get(waiting.id)).toBeNull();
    expect((await repo.findSentDuplicates("Sara", "1500.00", "2026-03-01")).map((d) => [d.id, d.sentAt])).toEqual([
      [batched.id, "2026-03-02T09:00:00.000Z"],
      [single.id, "2026-03-02T08:00:00.000Z"],
    ]);
    expect(await repo.findSentDuplicates("Sara", "1500", "2026-03-02")).toEqual([]);
    expect((await repo.listSentDrafts(10)).map((d) => d.id)).toEqual([batched.id, single.id, other.id]);

    // Answered as not printed: an ordinary draft again, which goes as drafts do.
    await repo.releaseSent([single.id]);
    await repo.removeDrafts([single.id]);
    expect(await repo.get(single.id)).toBeNull();
    expect((await repo.findSentDuplicates("Sara", "1500", "2026-03-01")).map((d) => d.id)).toEqual([batched.id]);
  });
});
