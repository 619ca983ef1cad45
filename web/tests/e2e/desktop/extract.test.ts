// The extraction worker in the real program: the program's own extractor module, loaded from its
// asset scheme, starts the embedded module worker under the program's content security policy,
// which detects a synthetic scan as Chromium does and straightens it byte for byte as Node does.
import { createHash } from "node:crypto";
import { readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { detectCheque, type DetectionResult, type Quad } from "@/app/scan/detect";
import { makeScan, scanOptions } from "@/app/scan/detect/testing/scanHarness";
import { warpQuad } from "@/app/scan/extract";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const ORIGIN = "tallyquill://localhost";
// The program embeds web/dist as it was when the program was built (make test-desktop builds both).
const ASSETS = fileURLToPath(new URL("../../../dist/assets", import.meta.url));
const extractorModule = readdirSync(ASSETS).find((name) => /^extractor-[\w-]{8}\.js$/.test(name));

interface PageOutcome {
  workerUrls: string[];
  violations: string[];
  detected: DetectionResult | null;
  warped: { width: number; height: number; sha256: string };
  afterDispose: string;
}

const scan = makeScan("white-lid", { seed: 5, dpi: 100 });
let session: DesktopSession;
let outcome: PageOutcome;

beforeAll(async () => {
  if (!extractorModule) throw new Error(`no extractor module in ${ASSETS}: run \`make web\` first`);
  session = await launchDesktop();
  await session.waitForStderr(READY);
  outcome = await session
    .executeAsync<PageOutcome | { error: string }>(
      `const [moduleUrl, width, height, base64, opts, done] = arguments;
       const workerUrls = [];
       const violations = [];
       document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective + " " + e.blockedURI));
       // Records what the program's extractor starts, and leaves the starting to the real Worker.
       const RealWorker = window.Worker;
       window.Worker = class extends RealWorker {
         constructor(url, options) { super(url, options); workerUrls.push(String(url)); }
       };
       const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
       (async () => {
         const { createExtractor } = await import(moduleUrl);
         const text = atob(base64);
         const data = new Uint8ClampedArray(text.length);
         for (let i = 0; i < text.length; i++) data[i] = text.charCodeAt(i);
         const picture = { width, height, data };
         const extractor = createExtractor();
         const detected = await extractor.detect(picture, opts);
         const warped = await extractor.warp(picture, detected.quad, 1400, 656);
         const sha256 = hex(await crypto.subtle.digest("SHA-256", warped.data));
         extractor.dispose();
         const afterDispose = await extractor.detect(picture, opts).then(() => "resolved", (e) => e.message);
         window.Worker = RealWorker;
         return { workerUrls, violations, detected, warped: { width: warped.width, height: warped.height, sha256 }, afterDispose };
       })().then(done, (error) => done({ error: String((error && error.stack) || error) }));`,
      `${ORIGIN}/assets/${extractorModule}`,
      scan.width,
      scan.height,
      Buffer.from(scan.pixels.buffer).toString("base64"),
      scanOptions(scan),
    )
    .then((answer) => {
      if ("error" in answer) throw new Error(answer.error);
      return answer;
    });
});

afterAll(async () => {
  await session?.dispose();
});

describe("the extraction worker in the desktop program", () => {
  it("starts the embedded module worker from the asset scheme, within the policy", () => {
    expect(outcome.workerUrls).toHaveLength(1);
    expect(outcome.workerUrls[0]).toMatch(/^tallyquill:\/\/localhost\/assets\/extract\.worker-[\w-]{8}\.js$/);
    expect(outcome.violations).toEqual([]);
  });

  it("detects the scan as Chromium's engine does", () => {
    // Node runs Chromium's engine (the browser suite holds the two to 0.01 px); WebKit's Math may
    // differ in the last bits.
    const expected = detectCheque({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan));
    expect(outcome.detected?.method).toBe(expected?.method);
    expect(outcome.detected?.reasons).toEqual(expected?.reasons);
    outcome.detected?.quad.forEach((corner, k) => {
      expect(Math.abs(corner.x - (expected?.quad[k]?.x ?? Number.NaN))).toBeLessThan(0.5);
      expect(Math.abs(corner.y - (expected?.quad[k]?.y ?? Number.NaN))).toBeLessThan(0.5);
    });
  });

  it("straightens it to the stored scan size, byte for byte as here", () => {
    const here = warpQuad({ width: scan.width, height: scan.height, data: scan.pixels }, outcome.detected?.quad as Quad, 1400, 656);
    expect(outcome.warped).toEqual({ width: 1400, height: 656, sha256: createHash("sha256").update(here.data).digest("hex") });
  });

  it("refuses requests once disposed", () => {
    expect(outcome.afterDispose).toBe("extractor disposed");
  });
});
