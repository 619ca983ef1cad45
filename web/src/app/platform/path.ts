// The host's path service: the program's folders.

import { invoke } from "./bridge";
import type { BaseDirectory } from "./fs";

export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", path === undefined ? { directory } : { directory, path });
}

/** The application data folder: the database, "assets", "backups" and the update record live here. */
export function appDataDir(): Promise<string> {
  return resolveDirectory("AppData");
}

/** The last part of a host path, after its last "/" or "\\": the file name of a Linux or a Windows path. */
export const lastPathPart = (path: string): string => path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
