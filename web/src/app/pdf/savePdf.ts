/**
 * Handing finished PDF bytes over to be kept: in the desktop program the host asks where and
 * writes the file; in a plain browser the bytes become a download.
 */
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

const DOWNLOAD_URL_LIFETIME_MS = 10_000;

function browserDownload(bytes: Uint8Array, fileName: string): void {
  const url = URL.createObjectURL(new Blob([bytes.slice()], { type: "application/pdf" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser reads the blob after the click returns: revoking at once can cancel the download.
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

const pageDeps: SavePdfDeps = {
  desktop: isDesktopShell,
  invoke: (cmd, args, options) => invoke(cmd, args, options),
  download: browserDownload,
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
