import { revealItemInDir } from "@/app/platform/opener";
import { isDesktopShell } from "@/app/platform/shell";

/** Shows a saved file in its folder; only the desktop shell has a file manager to ask. */
export async function revealInFolder(path: string, desktop: () => boolean = isDesktopShell): Promise<void> {
  if (!desktop()) throw new Error("files can be shown in their folder only in the desktop app");
  await revealItemInDir(path);
}
