// The templates file in the real program's page: WebKit's SHA-256, UTF-8 decoder and JSON give the
// same file as every other engine, on the program's own asset scheme.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { readTemplatesFile, writeTemplatesFile } from "@/features/transfer/file";
import { bundleForPage } from "./support/pageBundle";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PROBE = "__tqTransferProbe";
const WRITTEN_AT = "2026-03-01T09:15:00.000Z";
const IMPORTED_AT = "2026-03-02T10:00:00.000Z";

const template = sampleTemplate({
  name: `Salaries ${"😀".repeat(120)}`,
  bankName: "البنك الأهلي\u2028/",
  backgroundAssetId: "scan",
  fields: [
    newField("payee", { id: "payee", patch: { prefix: "Pay: ", label: { en: "Payee\nline", ar: "المستفيد" } } }),
    newField("amount_number", { id: "amount", patch: { rotation: -0.1 + 0.3, font: { family: "Noto Sans", sizePt: 10.5, weight: 700, color: "#0A0B0C", letterSpacing: 1e-7 } } }),
    newField("image", { id: "stamp", patch: { image: { assetId: "stamp", opacity: 0.35, tint: "#aa0000", sourceAssetId: null, crop: null, cropShape: null } } }),
  ],
});

interface PageOutcome {
  origin: string;
  checksum: string;
  text: string;
  read: { name: string; bankName: string; idIsNew: boolean; createdAt: string; stamp: unknown; imageFieldIds: string[] };
  oneMark: string;
  twoMarks: string;
  notUtf8: string;
}

let session: DesktopSession;
let outcome: PageOutcome;

beforeAll(async () => {
  const [script, started] = await Promise.all([bundleForPage("src/features/transfer/file.ts", PROBE), launchDesktop()]);
  session = started;
  await session.waitForStderr(READY);
  await session.execute(script);
  outcome = await session.executeAsync<PageOutcome | { error: string }>(
    `const [probe, template, writtenAt, importedAt, done] = arguments;
     const transfer = window[probe];
     const refusal = (bytes) => transfer.readTemplatesFile(bytes).then(() => "read", (e) => e.code + ": " + e.summary);
     const bytes = (...parts) => new Uint8Array(parts.flatMap((part) => [...(typeof part === "string" ? new TextEncoder().encode(part) : part)]));
     (async () => {
       const checksum = await transfer.templatesFileChecksum({
         format: "tallyquill-templates", schemaVersion: 6, appVersion: "0.2.2", exportedAt: "2026-03-01T09:15:00.000Z",
         templates: [{ a: "\\u00e9\\u2028/", b: 1 }],
       });
       const text = await transfer.writeTemplatesFile([template], { appVersion: "0.2.2", now: new Date(writtenAt) });
       const content = await transfer.readTemplatesFile(new TextEncoder().encode(text), { now: new Date(importedAt) });
       const [{ template: read, imageFieldIds }] = content.templates;
       return {
         origin: location.origin,
         checksum,
         text,
         read: {
           name: read.name, bankName: read.bankName, idIsNew: read.id !== template.id, createdAt: read.createdAt,
           stamp: read.fields[2].image, imageFieldIds,
         },
         oneMark: await refusal(bytes("\\ufeff", text)),
         twoMarks: await refusal(bytes("\\ufeff\\ufeff", text)),
         notUtf8: await refusal(bytes('{"format":"tallyquill-templates","x":"', new Uint8Array([0xed, 0xa0, 0x80]), '"}')),
       };
     })().then(done, (error) => done({ error: String(error && error.stack || error) }));`,
    PROBE,
    template,
    WRITTEN_AT,
    IMPORTED_AT,
  ).then((answer) => {
    if ("error" in answer) throw new Error(answer.error);
    return answer;
  });
});

afterAll(async () => {
  await session?.dispose();
});

describe("the templates file in the desktop program", () => {
  it("runs on the asset scheme, where WebKit's digest gives the checksum vector", () => {
    expect(outcome.origin).toBe("tallyquill://localhost");
    expect(outcome.checksum).toBe("sha256:391178b2a7113b9b68f0960928efedfbbfc5e7e86083f70cea7ec793673fcfc1");
  });

  it("writes a file that reads back there, and byte for byte the file written here", async () => {
    expect(outcome.read).toEqual({
      name: `Salaries ${"😀".repeat(95)}`,
      bankName: "البنك الأهلي /",
      idIsNew: true,
      createdAt: IMPORTED_AT,
      stamp: { assetId: null, opacity: 0.35, tint: "#aa0000", sourceAssetId: null, crop: null, cropShape: null },
      imageFieldIds: ["stamp"],
    });
    expect(outcome.text).toBe(await writeTemplatesFile([template], { appVersion: "0.2.2", now: new Date(WRITTEN_AT) }));
    const here = await readTemplatesFile(new TextEncoder().encode(outcome.text), { now: new Date(IMPORTED_AT) });
    expect(here.templates[0]?.template.name).toBe(outcome.read.name);
  });

  it("removes exactly one byte-order mark and refuses text that is not UTF-8", () => {
    expect(outcome.oneMark).toBe("read");
    expect(outcome.twoMarks).toBe("damaged: The templates file is damaged (it is not valid JSON)");
    expect(outcome.notUtf8).toBe("damaged: The templates file is damaged (it is not UTF-8 text)");
  });
});
