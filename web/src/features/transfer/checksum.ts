import { canonicalJson } from "./canonicalJson";

const CHECKSUM_PREFIX = "sha256:";

function hex(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/**
 * "sha256:" and the SHA-256 of the file object's canonical form, its own checksum left out. Over
 * the parsed object, so spacing and member order of the text never change it.
 */
export async function templatesFileChecksum(file: Readonly<Record<string, unknown>>): Promise<string> {
  // A member whose value is absent drops out of the canonical form; a spread keeps every other
  // member as an own one.
  const text = canonicalJson({ ...file, checksum: undefined });
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return CHECKSUM_PREFIX + hex(digest);
}
