// The program's runs over one data folder in a test file: the first start makes the database, a
// template goes in while the program is closed, and later starts (after a kill, or with the data
// changed) run on the same folder.
import { join } from "node:path";
import type { Template } from "@/app/model/template";
import { storeTemplate } from "./storeTemplate";
import { launchDesktop, type DesktopSession } from "./webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

export function programRuns(env: () => Record<string, string>) {
  let session: DesktopSession | null = null;
  const app = () => {
    if (!session) throw new Error("the program has not been started");
    return session;
  };

  /** Starts the program (on `folder`'s data, else on new data) and waits for its ready line. */
  async function launch(folder?: string): Promise<void> {
    session = await launchDesktop({ env: env(), ...(folder ? { folder } : {}) });
    await session.waitForStderr(READY, 60_000);
  }

  return {
    /** The running program; null before the first start. */
    current: () => session,
    app,
    launch,
    /** The program's database file. */
    database: () => join(app().folder, "config", "com.tallyquill.app", "tallyquill.db"),
    /** The first start, then `template` stored while the program is closed, then a start on that data. */
    async startWith(template: Template): Promise<void> {
      await launch();
      const folder = app().folder;
      await app().dispose({ keepFolder: true });
      await storeTemplate(join(folder, "config", "com.tallyquill.app", "tallyquill.db"), template);
      await launch(folder);
    },
    /** Ends the program as `kill -9` does and starts it again on its data. */
    async killAndRestart(): Promise<void> {
      process.kill(app().pid(), "SIGKILL");
      await app().exitCode();
      await app().dispose({ keepFolder: true });
      await launch(app().folder);
    },
    /** Ends the program as a user does, so that its data can be changed, and starts it again on them. */
    async restartAfter(change: () => void): Promise<void> {
      const folder = app().folder;
      await app().dispose({ keepFolder: true });
      change();
      await launch(folder);
    },
  };
}

export type ProgramRuns = ReturnType<typeof programRuns>;
