import { isDesktopShell } from "../platform/shell";

export type LogLevel = "info" | "error";

/**
 * Writes one log line to the page console and, in the desktop shell, to the host's standard
 * error. Never fails: a log line that cannot reach the host is not worth a second failure.
 */
export async function frontendLog(level: LogLevel, message: string): Promise<void> {
  if (level === "error") console.error(message);
  else console.info(message);
  if (!isDesktopShell()) return;
  try {
    const { invoke } = await import("../platform/bridge");
    await invoke("frontend_log", { level, message });
  } catch {
    // Ignored on purpose.
  }
}
