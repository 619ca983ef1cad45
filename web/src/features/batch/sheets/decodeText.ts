/**
 * Bytes of a text spreadsheet to text. Files saved by Excel on Arabic Windows are windows-1256
 * unless saved as "CSV UTF-8"; strict UTF-8 comes first, as a windows-1256 text almost never
 * happens to be valid UTF-8 while the reverse always "works" and garbles every letter.
 */
export function decodeSpreadsheetText(bytes: Uint8Array): string {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) {
    return new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes.subarray(3));
  }
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le", { ignoreBOM: true }).decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be", { ignoreBOM: true }).decode(bytes.subarray(2));
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    // Not UTF-8: the Arabic Windows code page, where the platform has it.
  }
  let fallback: TextDecoder;
  try {
    fallback = new TextDecoder("windows-1256");
  } catch {
    fallback = new TextDecoder("utf-8", { ignoreBOM: true });
  }
  return fallback.decode(bytes);
}
