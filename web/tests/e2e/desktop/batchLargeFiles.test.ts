// Spreadsheets of a few hundred kilobytes that would take gigabytes once opened, picked on the batch
// screen of the real program under a memory limit the test sets: one shared string of 400 MB, a
// sheet holding 1 GiB of whitespace, two million rows. Each is refused with the reason, quickly,
// and the page's web process stays small.
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import { sharedStringWorkbook, tallRowsWorkbook, whitespaceWorkbook } from "@/features/batch/testdata/zipFiles";
import { memoryLimit, residentBytes, watchMemory, webProcess, type MemoryLimit } from "./support/memoryLimit";
import { storeTemplate } from "./support/storeTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TEMPLATE_ID = "tq-e2e-large-files";
const MIB = 1024 * 1024;
const GIB = 1024 * MIB;
/** What the program as a whole may take: a web process that grows past it is ended. */
const PROGRAM_LIMIT = 2 * GIB;
/** What the web process must stay under: 1 GB. */
const WEB_PROCESS_LIMIT = 1_000_000_000;
/** A start on a machine busy with other work may be slow; the memory limit plays no part in it. */
const START_MS = 60_000;
/** How long a refusal may take to show. */
const MESSAGE_WITHIN_MS = 5000;

let work = "";
let openAnswer = "";
let limit: MemoryLimit | null = null;
let session: DesktopSession | null = null;
let stopWatching: (() => boolean) | null = null;
const files: Record<string, string> = {};
const app = () => session as DesktopSession;

const ENTER = "\uE007";
const buttonNamed = (label: string) =>
  `[...document.querySelectorAll("button")].find((b) => !b.disabled && !b.closest("[inert]") && b.textContent.trim().startsWith(${JSON.stringify(label)}))`;

async function press(label: string): Promise<void> {
  await app().waitFor(`return ${buttonNamed(label)} || null`);
  await app().execute(`${buttonNamed(label)}.focus()`);
  await app().pressKeys(ENTER);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-large-"));
  openAnswer = join(work, "open-answer.txt");
  writeFileSync(openAnswer, "");
  for (const [name, make] of [
    ["shared string.xlsx", () => sharedStringWorkbook(400 * MIB)],
    ["whitespace.xlsx", () => whitespaceWorkbook(GIB)],
    ["two million rows.xlsx", () => tallRowsWorkbook(2_000_000)],
  ] as const) {
    files[name] = join(work, name);
    writeFileSync(files[name], await make());
  }
  limit = memoryLimit(work, process.env.TALLYQUILL_BIN ?? "", PROGRAM_LIMIT);
  const env = { TALLYQUILL_BIN: limit.bin, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };

  session = await launchDesktop({ env });
  await session.waitForStderr(READY, START_MS);
  const folder = session.folder;
  await session.dispose({ keepFolder: true });
  await storeTemplate(join(folder, "config", "com.tallyquill.app", "tallyquill.db"), sampleTemplate({ id: TEMPLATE_ID, name: "TQ large files e2e" }));
  session = await launchDesktop({ env, folder });
  await session.waitForStderr(READY, START_MS);
  stopWatching = watchMemory(session.pid(), PROGRAM_LIMIT);
}, 420_000);

afterAll(async () => {
  try {
    stopWatching?.();
    await session?.dispose();
  } finally {
    await limit?.dispose();
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

describe("spreadsheets too large to open", () => {
  it("are small on disk", () => {
    for (const file of Object.values(files)) expect(statSync(file).size, file).toBeLessThan(8 * MIB);
  });

  it.each(["shared string.xlsx", "whitespace.xlsx", "two million rows.xlsx"])(
    "%s gets “could not be read” with the reason within 5 s, and the web process stays under 1 GB",
    async (name) => {
      await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
      await press(batchEn.source.file.title);
      // Earlier files' toasts stay to the page's own code (removing its nodes would break it): only a new one counts.
      const earlier = await app().execute<string[]>(`return [...document.querySelectorAll("[data-toast]")].map((toast) => toast.dataset.toast)`);
      writeFileSync(openAnswer, files[name] + "\n");
      const pressed = Date.now();
      await press(batchEn.source.drop.browse);
      const shown = await app().waitFor<string>(
        `const earlier = ${JSON.stringify(earlier)};
         const toast = [...document.querySelectorAll("[data-toast]")].find((t) => !earlier.includes(t.dataset.toast) && t.textContent.includes(${JSON.stringify(batchEn.source.readFailed.tooLarge.title)}));
         return toast ? toast.textContent : null;`,
        MESSAGE_WITHIN_MS,
      );
      const tookMs = Date.now() - pressed;
      expect(shown).toContain("MB");
      const web = webProcess(app().pid());
      expect(web, "the web process").not.toBeNull();
      const peak = residentBytes(web!).peak;
      console.info(`${name}: message after ${tookMs} ms, web process peak ${Math.round(peak / MIB)} MiB, limit enforced by ${limit!.enforcedBy}`);
      expect(peak, `web process peak ${Math.round(peak / MIB)} MiB (limit enforced by ${limit!.enforcedBy})`).toBeLessThan(WEB_PROCESS_LIMIT);
      // The page never died and came back: one start, one ready line.
      expect(app().stderr().match(new RegExp(READY.source, "g"))).toHaveLength(1);
    },
  );

  it("never needed the watchdog", () => {
    expect(stopWatching?.()).toBe(false);
    stopWatching = null;
  });
});
