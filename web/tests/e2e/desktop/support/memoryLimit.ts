// Runs the program under a memory limit the test sets, and reads what its web process took.
//
// WebKit's processes reserve tens of gigabytes of address space they never touch, so neither
// RLIMIT_AS nor RLIMIT_DATA (prlimit) lets the program start at all: the limit is a memory
// cgroup, made as a child of the test's own, that the program joins before it starts; its web
// process, a child, is in it too. Where no cgroup can be made (an unprivileged container), a
// watchdog that reads the web process's resident size every 100 ms and ends the program past the
// limit stands in for it. Either way the test asserts the web process's own peak (VmHWM).

import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export interface MemoryLimit {
  /** The program to start (give it as TALLYQUILL_BIN): the real one, joined to the cgroup first. */
  bin: string;
  /** "cgroup" when the kernel enforces the limit, "watchdog" when only the test does. */
  enforcedBy: "cgroup" | "watchdog";
  /** Removes the cgroup once the program's processes have left it (waits up to 10 s for them). */
  dispose(): Promise<void>;
}

/** The folder of a memory cgroup this process may make children in, and the file its limit goes in. */
function writableMemoryCgroup(): { dir: string; limitFile: string } | null {
  let lines: string[];
  try {
    lines = readFileSync("/proc/self/cgroup", "utf8").trim().split("\n");
  } catch {
    return null;
  }
  const v1 = lines.map((line) => line.split(":")).find(([, controllers]) => controllers?.split(",").includes("memory"));
  if (v1 && existsSync("/sys/fs/cgroup/memory")) return { dir: join("/sys/fs/cgroup/memory", v1[2] ?? "/"), limitFile: "memory.limit_in_bytes" };
  const v2 = lines.find((line) => line.startsWith("0::"));
  if (v2 && existsSync("/sys/fs/cgroup/cgroup.controllers")) {
    const dir = join("/sys/fs/cgroup", v2.slice(3));
    const enabled = existsSync(join(dir, "cgroup.subtree_control")) ? readFileSync(join(dir, "cgroup.subtree_control"), "utf8") : "";
    if (enabled.split(/\s+/).includes("memory")) return { dir, limitFile: "memory.max" };
  }
  return null;
}

/** A memory cgroup of `bytes` with a launcher that joins it; null where none can be made. */
function cgroupLimit(folder: string, real: string, bytes: number): MemoryLimit | null {
  const parent = writableMemoryCgroup();
  if (!parent) return null;
  const dir = join(parent.dir, `tallyquill-test-${process.pid}-${Date.now().toString(36)}`);
  try {
    mkdirSync(dir);
    writeFileSync(join(dir, parent.limitFile), String(bytes));
    if (Number(readFileSync(join(dir, parent.limitFile), "utf8").trim()) > bytes) throw new Error("the limit did not hold");
  } catch {
    try {
      rmdirSync(dir);
    } catch {
      // Not made, or not ours to remove.
    }
    return null;
  }
  const bin = join(folder, "tallyquill-limited.sh");
  // The launcher joins the cgroup, checks that it did, and only then becomes the program.
  writeFileSync(
    bin,
    `#!/bin/sh\necho $$ > '${join(dir, "cgroup.procs")}' || exit 97\ngrep -q '${dir.split("/").pop()}' /proc/self/cgroup || exit 98\nexec '${real}' "$@"\n`,
  );
  chmodSync(bin, 0o755);
  return {
    bin,
    enforcedBy: "cgroup",
    async dispose() {
      // The web and network processes end a moment after the program: the kernel removes a cgroup
      // only once it is empty.
      for (let tries = 0; tries < 100; tries++) {
        try {
          rmdirSync(dir);
          return;
        } catch {
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
    },
  };
}

export function memoryLimit(folder: string, real: string, bytes: number): MemoryLimit {
  return cgroupLimit(folder, real, bytes) ?? { bin: real, enforcedBy: "watchdog", dispose: async () => undefined };
}

/** The process ids below `root` (children, their children, …). */
export function descendants(root: number): number[] {
  const parents = new Map<number, number[]>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // "pid (comm) state ppid …": the command may hold spaces and parentheses, so read after the last ")".
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const list = parents.get(ppid) ?? [];
      list.push(Number(name));
      parents.set(ppid, list);
    } catch {
      // Gone meanwhile.
    }
  }
  const out: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift()!;
    for (const child of parents.get(pid) ?? []) {
      out.push(child);
      queue.push(child);
    }
  }
  return out;
}

/** The program's web process (WebKitWebProcess); null while there is none. */
export function webProcess(programPid: number): number | null {
  for (const pid of descendants(programPid)) {
    try {
      if (readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) return pid;
    } catch {
      // Gone meanwhile.
    }
  }
  return null;
}

/** A process's resident size now and at its peak, in bytes. */
export function residentBytes(pid: number): { now: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0) * 1024;
  return { now: kb("VmRSS"), peak: kb("VmHWM") };
}

/**
 * Ends the program as soon as its web process holds more than `bytes` (checked every 100 ms), the
 * stand-in for a cgroup; answers a function that stops watching and says whether it had to.
 */
export function watchMemory(programPid: number, bytes: number): () => boolean {
  let fired = false;
  const timer = setInterval(() => {
    const pid = webProcess(programPid);
    if (pid === null) return;
    try {
      if (residentBytes(pid).now > bytes) {
        fired = true;
        execFileSync("kill", ["-9", String(programPid), String(pid)]);
      }
    } catch {
      // Gone meanwhile.
    }
  }, 100);
  return () => {
    clearInterval(timer);
    return fired;
  };
}
