// The host's opener plugin: show a file in the desktop's file manager, or open an address that the
// host's scope admits ("mailto:" and the click-to-chat links) with the default program.

import { invoke } from "./bridge";

export async function revealItemInDir(path: string): Promise<void> {
  await invoke("plugin:opener|reveal_item_in_dir", { path });
}

export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}
