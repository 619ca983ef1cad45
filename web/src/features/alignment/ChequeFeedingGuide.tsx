/** How to put a cheque (or the test sheet) in the tray: one picture, or the whole sequence as cards. */
import { motion } from "framer-motion";
import type { ReactNode } from "react";
import { useReducedMotionTokens } from "../../app/ui/overlay";
import { PrintDialogDrawing, TrayDrawing, type TrayFocus } from "./FeedingDrawings";
import { feedingGuideTexts } from "./feedingGuideTexts";

export type FeedingGuideVariant = "insert" | "faceUp" | "faceDown" | "printDialog" | "fullSequence";

export interface ChequeFeedingGuideProps {
  variant: FeedingGuideVariant;
  lang: "en" | "ar";
  caption?: string;
  face?: "up" | "down";
}

/** Seconds between one card and the next. */
const CARD_STAGGER_S = 0.08;

function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="inline-flex w-fit items-center rounded-full border border-accent/40 bg-accent/10 px-2 py-0.5 text-xs font-semibold text-accent" data-guide-chip="">
      {children}
    </span>
  );
}

export function ChequeFeedingGuide({ variant, lang, caption, face = "up" }: ChequeFeedingGuideProps) {
  const texts = feedingGuideTexts[lang];
  const rtl = lang === "ar";
  const reduced = useReducedMotionTokens();
  const figureProps = { lang, dir: rtl ? "rtl" : "ltr", "data-guide-variant": variant } as const;
  const dialogPicture = (label: string) => <PrintDialogDrawing texts={texts.dialog} rtl={rtl} label={label} />;

  if (variant === "fullSequence") {
    const faceStep = face === "down" ? texts.stepFaceDown : texts.steps[2];
    const cards: { text: string; picture: ReactNode }[] = [
      { text: texts.steps[0], picture: <TrayDrawing focus="leadingEdge" face={face} label={texts.steps[0]} /> },
      { text: texts.steps[1], picture: <TrayDrawing focus="guides" face={face} label={texts.steps[1]} /> },
      { text: faceStep, picture: <TrayDrawing focus="face" face={face} label={faceStep} /> },
      { text: texts.steps[3], picture: dialogPicture(texts.steps[3]) },
    ];
    return (
      <figure {...figureProps} className="m-0 flex min-w-0 flex-col gap-3">
        <figcaption className="text-sm font-semibold text-fg">{caption ?? texts.sequenceTitle}</figcaption>
        <ol className="m-0 grid list-none grid-cols-2 gap-3 p-0 wide:grid-cols-4">
          {cards.map((card, index) => {
            const content = (
              <>
                <div className="rounded-md bg-surface-2 p-2">{card.picture}</div>
                <p className="m-0 flex gap-1.5 text-sm text-fg">
                  <span className="font-semibold text-accent tabular-nums">{index + 1}.</span>
                  <span>{card.text}</span>
                </p>
              </>
            );
            const className = "flex min-w-0 flex-col gap-2 rounded-lg border border-border bg-surface p-2.5";
            return reduced ? (
              <li key={index} className={className} data-guide-card={index + 1}>
                {content}
              </li>
            ) : (
              <motion.li
                key={index}
                className={className}
                data-guide-card={index + 1}
                initial={{ opacity: 0, y: 8 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: index * CARD_STAGGER_S, duration: 0.24, ease: [0.2, 0, 0, 1] }}
              >
                {content}
              </motion.li>
            );
          })}
        </ol>
      </figure>
    );
  }

  if (variant === "printDialog") {
    const text = caption ?? texts.printDialog;
    return (
      <figure {...figureProps} className="m-0 flex w-full max-w-80 min-w-0 flex-col gap-2">
        <div className="rounded-md bg-surface-2 p-2">{dialogPicture(text)}</div>
        <figcaption className="text-sm text-fg">{text}</figcaption>
      </figure>
    );
  }

  const chip = variant === "insert" ? texts.chipWide : variant === "faceUp" ? texts.chipUp : texts.chipDown;
  const text = caption ?? texts[variant];
  const focus: TrayFocus = variant === "insert" ? "leadingEdge" : "face";
  const drawnFace = variant === "faceDown" ? "down" : variant === "faceUp" ? "up" : face;
  return (
    // As wide as its column, and no wider than a picture needs beside another one in a row.
    <figure {...figureProps} className="m-0 flex w-full max-w-64 min-w-0 flex-col gap-2">
      <Chip>{chip}</Chip>
      <div className="rounded-md bg-surface-2 p-2">
        <TrayDrawing focus={focus} face={drawnFace} label={text} />
      </div>
      <figcaption className="text-sm text-fg">{text}</figcaption>
    </figure>
  );
}
