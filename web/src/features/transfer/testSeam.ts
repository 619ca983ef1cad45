/**
 * Under test automation only, the templates list's transfer actions can be shown alone over the
 * page, their dialogs talking to the real host, with the data a test sets up for them.
 */
import { addAsset } from "@/app/data/assetStore";
import type { AssetKind } from "@/app/data/repos/assets";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { decodeBase64 } from "@/app/platform/fs";
import { exposeTestSeam } from "@/app/platform/testSeam";

export const TRANSFER_TEST_SEAM = "__TALLYQUILL_TRANSFER_TEST__";

export interface TransferTestSeam {
  /** Shows the screen; its dialogs then talk to the real host. */
  open(): Promise<void>;
  /** Stores a picture as the program does and answers its asset id. */
  addAsset(kind: AssetKind, bytesBase64: string, ext: string): Promise<string>;
  saveTemplate(template: Template): Promise<void>;
}

export function attachTransferTestSeam(): void {
  exposeTestSeam<TransferTestSeam>(TRANSFER_TEST_SEAM, {
    async open() {
      (await import("./testing/TransferTestScreen")).mountTransferTestScreen();
    },
    async addAsset(kind, bytesBase64, ext) {
      return (await addAsset({ kind, bytes: decodeBase64(bytesBase64), ext })).id;
    },
    async saveTemplate(template) {
      await getServices().repos.templates.save(template);
    },
  });
}
