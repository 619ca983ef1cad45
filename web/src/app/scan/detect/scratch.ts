/**
 * The working buffers of a detection (grey levels, blurs, masks, the edge map, the votes), kept
 * from one detection for the next. A page scanned at 300 dpi needs some 70 MB of them, and memory
 * the process has not written to yet costs many times more to fill than memory it has: every page
 * of it faults in first. Detections that took their buffers fresh spent most of their time there.
 */

/** Hands out zero-filled arrays, as their constructors would, and arrays for the caller to fill whole. */
export interface Scratch {
  floats(length: number): Float32Array;
  /** Whatever the buffer held: for an array the caller writes every element of before reading one. */
  floatsToFill(length: number): Float32Array;
  doubles(length: number): Float64Array;
  ints(length: number): Int32Array;
  /** Whatever the buffer held, as `floatsToFill`. */
  intsToFill(length: number): Int32Array;
  bytes(length: number): Uint8Array;
}

/** Fresh arrays every time: for work outside a detection (and for tests of a single stage). */
export const FRESH: Scratch = {
  floats: (length) => new Float32Array(length),
  floatsToFill: (length) => new Float32Array(length),
  doubles: (length) => new Float64Array(length),
  ints: (length) => new Int32Array(length),
  intsToFill: (length) => new Int32Array(length),
  bytes: (length) => new Uint8Array(length),
};

/** The kept buffers go after this long without a detection. */
const KEEP_MS = 60_000;

/** Buffers free for the next detection; null while one runs. */
let kept: ArrayBuffer[] | null = [];
let releaseTimer: ReturnType<typeof setTimeout> | null = null;

/** Lends buffers from `free`, the smallest that fits first; remembers every buffer lent in `lent`. */
function lender(free: ArrayBuffer[], lent: ArrayBuffer[]): Scratch {
  const take = (bytes: number): ArrayBuffer => {
    let best = -1;
    for (let i = 0; i < free.length; i++) {
      const size = (free[i] as ArrayBuffer).byteLength;
      if (size >= bytes && (best < 0 || size < (free[best] as ArrayBuffer).byteLength)) best = i;
    }
    const buffer = best >= 0 ? (free.splice(best, 1)[0] as ArrayBuffer) : new ArrayBuffer(bytes);
    lent.push(buffer);
    return buffer;
  };
  return {
    floats: (length) => new Float32Array(take(4 * length), 0, length).fill(0),
    floatsToFill: (length) => new Float32Array(take(4 * length), 0, length),
    doubles: (length) => new Float64Array(take(8 * length), 0, length).fill(0),
    ints: (length) => new Int32Array(take(4 * length), 0, length).fill(0),
    intsToFill: (length) => new Int32Array(take(4 * length), 0, length),
    bytes: (length) => new Uint8Array(take(length), 0, length).fill(0),
  };
}

/**
 * Runs a detection with the kept buffers. Nothing it returns may hold one of them: they are lent
 * to the next detection. The buffers it did not use are let go, so what is kept is what the last
 * detection needed. A detection started inside another (none is) gets fresh buffers.
 */
export function withScratch<T>(run: (scratch: Scratch) => T): T {
  const free = kept;
  if (free === null) return run(FRESH);
  kept = null;
  const lent: ArrayBuffer[] = [];
  try {
    return run(lender(free, lent));
  } finally {
    kept = lent;
    if (releaseTimer !== null) clearTimeout(releaseTimer);
    releaseTimer = setTimeout(() => {
      if (kept !== null) kept = [];
      releaseTimer = null;
    }, KEEP_MS);
    // A waiting release must not keep a process (a test run, a worker being shut) alive.
    (releaseTimer as { unref?: () => void }).unref?.();
  }
}

/**
 * A grow-only array of doubles for one function's work, kept between its calls: in a browser a new
 * typed array costs more than the work of a fit or a profile on it, and its garbage more again.
 * What it hands out holds whatever the last call left, and is its own again at the next call: the
 * function writes every element before it reads it, hands none of it out, and nothing it calls
 * takes from the same one.
 */
export function reusedDoubles(): (length: number) => Float64Array {
  let buffer = new Float64Array(0);
  return (length) => {
    if (buffer.length < length) buffer = new Float64Array(Math.max(length, 2 * buffer.length));
    return buffer.subarray(0, length);
  };
}
