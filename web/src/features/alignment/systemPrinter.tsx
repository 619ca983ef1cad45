// Stand-in for the print dialog's system printer choice until it is part of the program: the same
// shape, never enabled (so nothing waits on it) and drawing nothing. Replace the two exports with
// the print dialog's `useSystemPrinter` and `SystemPrinterField` and nothing else changes.
export interface SystemPrinterChoice {
  enabled: boolean;
  loading: boolean;
  printers: string[];
  selected: string | null;
  choose(printerName: string): void;
}

export function useSystemPrinter(_wanted: boolean, _profileName: string): SystemPrinterChoice {
  return { enabled: false, loading: false, printers: [], selected: null, choose: () => undefined };
}

export function SystemPrinterField(_props: { id: string; printers: SystemPrinterChoice }) {
  return null;
}
