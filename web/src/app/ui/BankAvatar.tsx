import { Check } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { disabledClass, focusRingClass, joinClasses, transitionClass } from "../theme";
import { avatarColours, avatarName, avatarPx, avatarRadiusPx, initialsOfBankName, initialsType, type AvatarShape, type AvatarSize } from "./bankAvatar";
import { Tooltip } from "./Tooltip";

export interface BankAvatarProps {
  nameEn: string;
  nameAr?: string | null;
  color?: string | null;
  imageUrl?: string | null;
  size?: AvatarSize;
  initials?: string | null;
  shape?: AvatarShape;
  className?: string;
  /** Off where nothing points at the tile yet: its name is still its label. */
  tooltip?: boolean;
}

/** A bank's tile: its picture, or its initials on its colour. */
// The inner rim keeps a tile's edge in sight whatever its fill: a navy or black bank colour on the
// dark page, a white picture on the light one.
const tileRim = (
  <span aria-hidden="true" className="pointer-events-none absolute inset-0 rounded-[inherit]" style={{ boxShadow: "inset 0 0 0 1px rgb(var(--pw-tile-rim) / var(--pw-tile-rim-alpha))" }} />
);

export function BankAvatar({ nameEn, nameAr, color, imageUrl, size = "md", initials, shape = "square", className, tooltip = true }: BankAvatarProps) {
  const px = avatarPx[size];
  const name = avatarName(nameEn, nameAr);
  const frame: CSSProperties = { width: px, height: px, borderRadius: shape === "circle" ? "50%" : avatarRadiusPx[size] };
  let body: ReactNode;
  let look: string;
  if (imageUrl) {
    look = "bg-surface-2";
    body = (
      <>
        <img src={imageUrl} alt="" draggable={false} className="size-full object-cover" />
        {tileRim}
      </>
    );
  } else {
    const text = initials || initialsOfBankName(nameEn);
    const type = initialsType(px, text);
    const colours = avatarColours(color);
    look = colours ? "" : "bg-surface-2 text-fg-muted";
    if (colours) {
      frame.backgroundColor = colours.fill;
      frame.color = colours.text === "black" ? "#000" : "#fff";
    }
    body = (
      <>
        <span
          aria-hidden="true"
          className="font-semibold leading-none whitespace-nowrap select-none"
          dir="ltr"
          style={{ fontSize: type.fontPx, letterSpacing: `${type.letterSpacingEm}em`, textIndent: `${type.letterSpacingEm}em` }}
        >
          {text}
        </span>
        {tileRim}
      </>
    );
  }
  const tile = (
    <span role="img" aria-label={name} data-bank-avatar={size} className={joinClasses("relative inline-flex shrink-0 items-center justify-center overflow-hidden", look, className)} style={frame}>
      {body}
    </span>
  );
  return tooltip ? <Tooltip content={name}>{tile}</Tooltip> : tile;
}

export interface BankTileProps {
  bank: BankAvatarProps;
  label: ReactNode;
  sublabel?: ReactNode;
  selected?: boolean;
  onSelect?: () => void;
  disabled?: boolean;
}

/** A bank to choose: its avatar, label and sublabel; pressed while selected. */
export function BankTile({ bank, label, sublabel, selected = false, onSelect, disabled = false }: BankTileProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      disabled={disabled}
      onClick={onSelect}
      className={joinClasses(
        "relative flex w-full min-w-0 items-center gap-2.5 rounded-md border bg-raised p-2 text-start",
        selected ? "border-accent ring-1 ring-accent ring-inset" : "border-border hover:border-border-strong hover:bg-surface",
        transitionClass,
        focusRingClass,
        disabledClass,
      )}
    >
      <BankAvatar {...bank} size={bank.size ?? "md"} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium text-fg">{label}</span>
        {sublabel !== undefined && sublabel !== null && (
          <bdi dir="auto" className="block truncate text-xs text-fg-muted">
            {sublabel}
          </bdi>
        )}
      </span>
      {selected && (
        <span aria-hidden="true" className="inline-flex size-4 shrink-0 items-center justify-center rounded-full bg-accent text-accent-contrast">
          <Check className="size-3" strokeWidth={3} />
        </span>
      )}
    </button>
  );
}
