/**
 * Where the alignment feature plugs into printing: the alignment dialog the print dialog opens, and
 * the illustrated feeding guide of the loading panel.
 */
import type { ComponentType } from "react";
import { AlignmentDialog, ChequeFeedingGuide } from "../alignment";

export interface AlignmentDialogPieceProps {
  open: boolean;
  onClose(): void;
  templateId?: string;
  printerName?: string;
}

export interface FeedingGuidePieceProps {
  variant: "insert" | "faceUp" | "faceDown";
  lang: "en" | "ar";
}

export interface AlignmentPieces {
  AlignmentDialog: ComponentType<AlignmentDialogPieceProps> | null;
  ChequeFeedingGuide: ComponentType<FeedingGuidePieceProps> | null;
}

export const alignmentPieces: AlignmentPieces = { AlignmentDialog, ChequeFeedingGuide };
