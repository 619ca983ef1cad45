// Where the alignment dialog plugs into the reminder. Until the alignment feature offers its
// dialog, the reminder's action opens nothing.
export interface AlignmentTestDialogProps {
  open: boolean;
  onClose: () => void;
  printerName: string;
}

export function AlignmentTestDialog(_props: AlignmentTestDialogProps) {
  return null;
}
