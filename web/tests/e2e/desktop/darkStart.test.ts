// A start with the dark theme stored shows no light frame: the screen is grabbed every 30 ms from
// before the program starts until its page is ready, and no frame of its window is lighter than the
// dark page.
// The root window is made black first so that only the program can be light.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";
import { until } from "./support/until";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
/** The dark page's background, "--pw-bg" of the dark theme. */
const DARK_PAGE = [12, 16, 24] as const;

let session: DesktopSession | null = null;

afterEach(async () => {
  await session?.dispose();
  session = null;
});

interface Frame {
  atMs: number;
  /** The process whose window was sampled. */
  pid: number;
  /** The median grey of the window's samples and the share of their pixels lighter than mid-grey. */
  median: number;
  light: number;
}

/** Grabs the screen every 30 ms (support/grab-frames.py, which first makes the root black). */
async function grabber(display: string) {
  const child = spawn("python3", [fileURLToPath(new URL("./support/grab-frames.py", import.meta.url))], {
    env: { ...process.env, DISPLAY: display },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const frames: Frame[] = [];
  let ready: () => void = () => {};
  const started = new Promise<void>((resolve) => (ready = resolve));
  let rest = "";
  child.stdout.on("data", (chunk: Buffer) => {
    const lines = (rest + chunk.toString()).split("\n");
    rest = lines.pop() ?? "";
    for (const line of lines) {
      const record = JSON.parse(line) as Frame & { ready?: boolean };
      if (record.ready) ready();
      else frames.push(record);
    }
  });
  const ended = new Promise((resolve) => child.on("close", resolve));
  await started;
  return {
    frames,
    async stop() {
      child.kill("SIGTERM");
      await ended;
    },
  };
}

it("starts dark from the first frame when the dark theme is stored", async () => {
  const display = process.env.DISPLAY;
  expect(display, "the desktop suites run under xvfb-run").toBeTruthy();

  // The user chooses the dark theme and closes the program.
  session = await launchDesktop();
  await session.waitForStderr(READY);
  await session.execute("location.hash = '#/settings';");
  await session.click('[role="radio"][data-value="dark"]');
  const themeFile = join(session.folder, "config", "com.tallyquill.app", "window-theme");
  await until("the window theme file", () => (existsSync(themeFile) ? readFileSync(themeFile, "utf8") : ""), (text) => text === "dark\n");
  const folder = session.folder;
  await session.dispose({ keepFolder: true });
  session = null;

  const grab = await grabber(display!);
  try {
    session = await launchDesktop({ folder });
    await session.waitForStderr(READY);
    await new Promise((resolve) => setTimeout(resolve, 1_000));
  } finally {
    await grab.stop();
  }

  const darkPage = (DARK_PAGE[0] + DARK_PAGE[1] + DARK_PAGE[2]) / 3;
  // Only this program's window: one a previous program left for a moment is not its business.
  const pid = session.pid();
  const frames = grab.frames.filter((frame) => frame.pid === pid);
  expect(frames.length).toBeGreaterThan(20);
  // The program's window was on screen: its dark page, not the black root, fills the last frames.
  expect(frames.at(-1)!.median).toBeGreaterThan(darkPage - 6);
  const lighter = frames.filter((frame) => frame.median > darkPage + 6 || frame.light > 0.15);
  expect(lighter, `frames lighter than the dark page: ${JSON.stringify(lighter.slice(0, 5))}`).toEqual([]);
}, 120_000);
