/**
 * The feeding guide's pictures, drawn inline so they follow the theme's colours and need no files:
 * a printer with its tray and a cheque going in, and a small print dialog.
 */
import type { FeedingGuideTexts } from "./feedingGuideTexts";

export type TrayFocus = "leadingEdge" | "guides" | "face";

export interface TrayDrawingProps {
  focus: TrayFocus;
  face: "up" | "down";
  /** The drawing's accessible name. */
  label: string;
}

const ink = "currentColor";
const accent = "var(--color-accent, #2f5bd3)";

function Arrow({ x1, y1, x2, y2, colour = accent }: { x1: number; y1: number; x2: number; y2: number; colour?: string }) {
  const angle = Math.atan2(y2 - y1, x2 - x1);
  const head = 4;
  const left = { x: x2 - head * Math.cos(angle - 0.5), y: y2 - head * Math.sin(angle - 0.5) };
  const right = { x: x2 - head * Math.cos(angle + 0.5), y: y2 - head * Math.sin(angle + 0.5) };
  return (
    <g stroke={colour} strokeWidth={1.6} strokeLinecap="round" fill="none">
      <line x1={x1} y1={y1} x2={x2} y2={y2} />
      <polyline points={`${left.x},${left.y} ${x2},${y2} ${right.x},${right.y}`} strokeLinejoin="round" />
    </g>
  );
}

/** A printer seen from above and in front, its tray below, a cheque going in wide side first. */
export function TrayDrawing({ focus, face, label }: TrayDrawingProps) {
  const guidesIn = focus !== "leadingEdge";
  // The cheque is 90 wide in the drawing; the guides touch it when moved in.
  const chequeLeft = 55;
  const chequeRight = 145;
  const guideLeft = guidesIn ? chequeLeft - 4 : chequeLeft - 16;
  const guideRight = guidesIn ? chequeRight : chequeRight + 12;
  const faceDown = face === "down";
  return (
    <svg viewBox="0 0 200 120" role="img" aria-label={label} className="h-auto w-full text-fg-muted" data-tray-focus={focus} data-tray-face={face}>
      {/* Printer body and its paper slot. */}
      <rect x={30} y={8} width={140} height={40} rx={6} fill="var(--color-surface-2, #eef0f4)" stroke={ink} strokeWidth={1.4} />
      <rect x={48} y={40} width={104} height={5} rx={2} fill="var(--color-bg, #fff)" stroke={ink} strokeWidth={1} />
      <circle cx={155} cy={20} r={3} fill={accent} opacity={0.7} />
      {/* Tray. */}
      <path d="M34 56 L166 56 L176 112 L24 112 Z" fill="var(--color-surface, #f7f8fa)" stroke={ink} strokeWidth={1.4} />
      {/* Paper guides. */}
      <rect x={guideLeft} y={62} width={4} height={44} rx={1.5} fill={focus === "guides" ? accent : ink} opacity={focus === "guides" ? 0.9 : 0.6} data-guide="start" />
      <rect x={guideRight} y={62} width={4} height={44} rx={1.5} fill={focus === "guides" ? accent : ink} opacity={focus === "guides" ? 0.9 : 0.6} data-guide="end" />
      {/* The cheque, its leading (wide) edge towards the printer. */}
      <g data-cheque-side={faceDown ? "back" : "front"}>
        <rect
          x={chequeLeft}
          y={50}
          width={chequeRight - chequeLeft}
          height={40}
          rx={1.5}
          fill={faceDown ? "var(--color-surface-2, #e4e7ee)" : "var(--color-bg, #fff)"}
          stroke={focus === "face" ? accent : ink}
          strokeWidth={focus === "face" ? 1.8 : 1.2}
        />
        {faceDown ? (
          <g stroke={ink} strokeWidth={0.6} opacity={0.35}>
            <line x1={62} y1={56} x2={78} y2={84} />
            <line x1={82} y1={56} x2={98} y2={84} />
            <line x1={102} y1={56} x2={118} y2={84} />
            <line x1={122} y1={56} x2={138} y2={84} />
          </g>
        ) : (
          <g stroke={ink} strokeWidth={1} strokeLinecap="round" opacity={0.7}>
            <line x1={62} y1={62} x2={112} y2={62} />
            <line x1={62} y1={72} x2={136} y2={72} />
            <line x1={62} y1={81} x2={100} y2={81} />
            <rect x={118} y={56} width={20} height={8} rx={1} fill="none" />
          </g>
        )}
      </g>
      {focus === "leadingEdge" && (
        <g data-arrows="leading-edge">
          <Arrow x1={80} y1={104} x2={80} y2={94} />
          <Arrow x1={100} y1={104} x2={100} y2={94} />
          <Arrow x1={120} y1={104} x2={120} y2={94} />
          <line x1={chequeLeft} y1={50} x2={chequeRight} y2={50} stroke={accent} strokeWidth={2.2} strokeLinecap="round" />
        </g>
      )}
      {focus === "guides" && (
        <g data-arrows="guides">
          <Arrow x1={guideLeft - 14} y1={84} x2={guideLeft - 3} y2={84} />
          <Arrow x1={guideRight + 18} y1={84} x2={guideRight + 7} y2={84} />
        </g>
      )}
      {faceDown && (
        <g data-turn-over="" stroke={accent} strokeWidth={1.6} fill="none" strokeLinecap="round">
          <path d="M160 96 C 176 96, 178 74, 162 72" />
          <polyline points="166,68 161,72 166,76" strokeLinejoin="round" />
        </g>
      )}
    </svg>
  );
}

export interface PrintDialogDrawingProps {
  texts: FeedingGuideTexts["dialog"];
  rtl: boolean;
  /** The drawing's accessible name. */
  label: string;
}

/** A small print dialog with the paper row picked out (1) and the Print button to press (2). */
export function PrintDialogDrawing({ texts, rtl, label }: PrintDialogDrawingProps) {
  const width = 260;
  // Mirrors a distance from the left edge for a right-to-left dialog.
  const x = (fromStart: number) => (rtl ? width - fromStart : fromStart);
  const textProps = { direction: rtl ? "rtl" : "ltr", textAnchor: "start" } as const;
  const row = (y: number, name: string, value: string, highlighted = false) => (
    <g>
      <text x={x(14)} y={y + 9} fontSize={7.5} fill={ink} {...textProps}>
        {name}
      </text>
      <rect
        x={rtl ? 12 : 70}
        y={y}
        width={178}
        height={14}
        rx={3}
        fill={highlighted ? "var(--color-accent, #2f5bd3)" : "var(--color-bg, #fff)"}
        fillOpacity={highlighted ? 0.12 : 1}
        stroke={highlighted ? accent : ink}
        strokeWidth={highlighted ? 1.5 : 0.8}
      />
      <text x={x(74)} y={y + 9.5} fontSize={6.6} fill={ink} {...textProps}>
        {value}
      </text>
    </g>
  );
  const mark = (cx: number, cy: number, n: string) => (
    <g data-mark={n}>
      <circle cx={cx} cy={cy} r={6} fill={accent} />
      <text x={cx} y={cy + 2.6} fontSize={7.5} fontWeight={700} fill="#fff" textAnchor="middle">
        {n}
      </text>
    </g>
  );
  return (
    <svg viewBox={`0 0 ${width} 150`} role="img" aria-label={label} className="h-auto w-full text-fg-muted" data-print-dialog-picture="">
      <rect x={2} y={2} width={width - 4} height={146} rx={8} fill="var(--color-surface, #fafbfc)" stroke={ink} strokeWidth={1.2} />
      <line x1={2} y1={22} x2={width - 2} y2={22} stroke={ink} strokeWidth={0.6} opacity={0.5} />
      <text x={x(14)} y={16} fontSize={9} fontWeight={600} fill={ink} {...textProps}>
        {texts.title}
      </text>
      {row(30, texts.printer, texts.printerName)}
      {row(52, texts.feed, texts.tray, true)}
      <text x={x(74)} y={76} fontSize={5.6} fill={ink} opacity={0.8} {...textProps}>
        {texts.helper}
      </text>
      {mark(rtl ? 12 : 248, 52, "1")}
      {row(84, texts.copies, "1")}
      <g>
        <rect x={rtl ? 78 : 130} y={116} width={52} height={18} rx={4} fill="var(--color-bg, #fff)" stroke={ink} strokeWidth={0.8} />
        <text x={rtl ? 104 : 156} y={128} fontSize={7.5} fill={ink} textAnchor="middle">
          {texts.cancel}
        </text>
        <rect x={rtl ? 14 : 190} y={116} width={56} height={18} rx={4} fill={accent} data-print-button="" />
        <text x={rtl ? 42 : 218} y={128} fontSize={7.5} fontWeight={600} fill="#fff" textAnchor="middle">
          {texts.print}
        </text>
        {mark(rtl ? 14 : 246, 114, "2")}
        {/* A pointer on the Print button. */}
        <path
          d={`M${rtl ? 32 : 228} 126 l0 14 l3.5 -3.5 l3 6 l2.5 -1.2 l-3 -5.8 l5 0 Z`}
          fill="#fff"
          stroke="#111"
          strokeWidth={0.9}
          strokeLinejoin="round"
          data-pointer=""
        />
      </g>
    </svg>
  );
}
