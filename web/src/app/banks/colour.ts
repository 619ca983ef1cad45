// A stable colour for any bank name, dark enough for white initials.
import { contrastRatio } from "../ui/colour";

const FNV_OFFSET = 2166136261;
const FNV_PRIME = 16777619;
const WHITE = [255, 255, 255] as const;

/** 32-bit FNV-1a over the text's UTF-16 code units, unsigned. */
export function fnv1a(text: string): number {
  let hash = FNV_OFFSET;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return hash >>> 0;
}

function hslChannels(hue: number, saturation: number, lightness: number): [number, number, number] {
  const s = saturation / 100;
  const l = lightness / 100;
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + hue / 30) % 12;
    return Math.round((l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))) * 255);
  };
  return [channel(0), channel(8), channel(4)];
}

const hex = (channels: readonly number[]) => `#${channels.map((c) => c.toString(16).padStart(2, "0")).join("")}`;

export function bankColour(text: string): string {
  const h = fnv1a(text.trim().toLowerCase());
  const hue = h % 360;
  const saturation = 45 + ((h >>> 9) % 16);
  let lightness = 32 + ((h >>> 17) % 11);
  let channels = hslChannels(hue, saturation, lightness);
  while (contrastRatio(channels, WHITE) < 4.5 && lightness > 10) {
    lightness -= 2;
    channels = hslChannels(hue, saturation, lightness);
  }
  return hex(channels);
}
