import { useContext } from "react";
import { joinClasses, useTheme } from "../theme";
import { APP_NAME } from "../start/constants";
import { IconRailContext } from "./iconRail";
import markUrl from "./brand/mark.png";
import wordmarkDarkUrl from "./brand/wordmark-dark.png";
import wordmarkLightUrl from "./brand/wordmark-light.png";

export type BrandSize = "sm" | "md" | "lg" | "xl" | "2xl";
export type BrandTone = "auto" | "onDark" | "mono";

export interface BrandMarkProps {
  name: string;
  size?: BrandSize;
  tone?: BrandTone;
  withMark?: boolean;
  /** Only the mark; by default inside an icons-only rail. */
  markOnly?: boolean;
}

const heights: Readonly<Record<BrandSize, number>> = { sm: 14, md: 18, lg: 26, xl: 40, "2xl": 56 };
const textSizes: Readonly<Record<BrandSize, string>> = { sm: "text-sm", md: "text-base", lg: "text-2xl", xl: "text-3xl", "2xl": "text-4xl" };

/** A name split before its last capital that follows a lower-case letter or digit ("TallyQuill" -> "Tally", "Quill"). */
export function splitBrandName(name: string): [string, string] {
  let at = -1;
  for (let i = 1; i < name.length; i += 1) if (/[A-Z]/.test(name[i]!) && /[a-z0-9]/.test(name[i - 1]!)) at = i;
  return at < 0 ? [name, ""] : [name.slice(0, at), name.slice(at)];
}

/** The product's mark and wordmark, or any other name set as two-tone text. */
export function BrandMark({ name, size = "md", tone = "auto", withMark = true, markOnly }: BrandMarkProps) {
  const inIconRail = useContext(IconRailContext);
  const theme = useTheme();
  const onlyMark = markOnly ?? inIconRail;
  if (name === APP_NAME && tone !== "mono") {
    const height = heights[size];
    const dark = tone === "onDark" || (tone === "auto" && theme === "dark");
    return (
      <span role="img" aria-label={name} dir="ltr" className="inline-flex shrink-0 items-center" style={{ gap: onlyMark || !withMark ? 0 : height * 0.077 }} data-brand="">
        {(withMark || onlyMark) && <img src={markUrl} alt="" draggable={false} style={{ height, width: height }} />}
        {!onlyMark && <img src={dark ? wordmarkDarkUrl : wordmarkLightUrl} alt="" draggable={false} style={{ height: height * 0.791, width: "auto" }} />}
      </span>
    );
  }
  const [first, second] = splitBrandName(name);
  const onDark = tone === "onDark";
  return (
    <span dir="ltr" className={joinClasses("inline-block font-semibold [font-stretch:88%]", textSizes[size])} data-brand="">
      <span className={tone === "mono" ? undefined : onDark ? "text-white" : "text-fg"}>{first}</span>
      {second && <span className={tone === "mono" ? undefined : onDark ? "text-rail-accent" : "text-accent"}>{second}</span>}
    </span>
  );
}
