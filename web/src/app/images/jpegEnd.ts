/**
 * Whether a JPEG file holds its whole picture. Image decoders draw a file cut short (a copy or a
 * download that stopped) without a word, the missing part grey; a cheque scan stored that way
 * would quietly be half a guide. The check walks the segments and every scan's entropy-coded data
 * up to the end marker; the bytes are the user's own file, so each read stays inside them.
 */

const MARKER = 0xff;
const START_OF_IMAGE = 0xd8;
const END_OF_IMAGE = 0xd9;
const START_OF_SCAN = 0xda;
const TEM = 0x01;
const isRestart = (marker: number) => marker >= 0xd0 && marker <= 0xd7;

/** Where the marker after the entropy-coded data starting at `at` lies; null when the data runs to the end. */
function afterEntropyCodedData(bytes: Uint8Array, at: number): number | null {
  for (let i = at; i + 1 < bytes.length; i += 1) {
    if (bytes[i] !== MARKER) continue;
    const next = bytes[i + 1]!;
    // FF 00 is a stuffed data byte, FF D0-D7 a restart inside the data, FF FF a fill byte.
    if (next === 0x00 || isRestart(next) || next === MARKER) continue;
    return i;
  }
  return null;
}

/** True when the file reaches its end-of-image marker through well-formed segments and scans. */
export function jpegReachesItsEnd(bytes: Uint8Array): boolean {
  if (bytes.length < 4 || bytes[0] !== MARKER || bytes[1] !== START_OF_IMAGE) return false;
  let at = 2;
  while (at + 1 < bytes.length) {
    if (bytes[at] !== MARKER) return false;
    const marker = bytes[at + 1]!;
    if (marker === MARKER) {
      at += 1;
      continue;
    }
    if (marker === END_OF_IMAGE) return true;
    if (marker === START_OF_IMAGE || marker === TEM || isRestart(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > bytes.length) return false;
    const end = at + 2 + ((bytes[at + 2]! << 8) | bytes[at + 3]!);
    if (end > bytes.length || end < at + 4) return false;
    if (marker !== START_OF_SCAN) {
      at = end;
      continue;
    }
    const next = afterEntropyCodedData(bytes, end);
    if (next === null) return false;
    at = next;
  }
  return false;
}
