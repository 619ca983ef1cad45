/**
 * Handing finished PDF bytes over to be kept: in the desktop program the host asks where and
 * writes the file; in a plain browser the bytes become a download.
 */
import { offerDownload } from "../files/download";
import { invoke, type InvokeArgs, type InvokeOptions } from "../platform/bridge";
import { isDesktopShell } from "../platform/shell";

export type SavePdfReply =
  | { saved: true; path: string }
  | { saved: false; reason: "cancelled" | "io"; message: string | null };

export interface SavePdfDeps {
  desktop(): boolean;
  invoke(cmd: string, args: InvokeArgs, options: InvokeOptions): Promise<unknown>;
  download(bytes: Uint8Array, fileName: string): void;
}

const pageDeps: SavePdfDeps = {
  desktop: isDesktopShell,
  invoke: (cmd, args, options) => invoke(cmd, args, options),
  download: (bytes, fileName) => offerDownload(bytes, fileName, "application/pdf"),
};

export async function savePdf(
  bytes: Uint8Array,
  fileName: string,
  chequeCount: number,
  deps: SavePdfDeps = pageDeps,
): Promise<SavePdfReply> {
  if (!deps.desktop()) {
    deps.download(bytes, fileName);
    return { saved: true, path: fileName };
  }
  const reply = await deps.invoke("save_pdf", bytes, {
    headers: { "x-tallyquill-name": encodeURIComponent(fileName), "x-tallyquill-count": String(chequeCount) },
  });
  return reply as SavePdfReply;
}
