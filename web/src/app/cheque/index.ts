export { ChequePreview, type ChequePreviewProps } from "./ChequePreview";
export { ChequeSurface, type ChequeSurfaceProps, type SurfaceMode } from "./ChequeSurface";
export { chequeScale, MIN_CHEQUE_SCALE, PX_PER_MM, ScaledCheque, type ScaledChequeProps } from "./ScaledCheque";
export { runText, type RunText } from "./textRun";
