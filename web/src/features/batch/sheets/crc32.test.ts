import { crc32 as zlibCrc32 } from "node:zlib";
import { describe, expect, it } from "vitest";
import { crc32 } from "./crc32";

describe("crc32", () => {
  it("equals zlib's CRC for any length, whole or piece by piece at any cut", () => {
    const bytes = new Uint8Array(4099);
    let seed = 7;
    for (let i = 0; i < bytes.length; i++) bytes[i] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
    for (const length of [0, 1, 7, 8, 9, 15, 16, 17, 255, 4096, 4099]) {
      const part = bytes.subarray(0, length);
      expect(crc32(part), `${length} bytes`).toBe(zlibCrc32(part));
      for (const cut of [1, 3, 8, Math.floor(length / 2)]) {
        if (cut > length) continue;
        expect(crc32(part.subarray(cut), crc32(part.subarray(0, cut))), `${length} bytes cut at ${cut}`).toBe(zlibCrc32(part));
      }
    }
  });
});
