import { useCallback, useEffect, useRef, useState } from "react";
import { useLatest } from "../ui/useLatest";
import { canChooseSystemPrinter } from "./platform";
import { chooseSystemPrinter, listPrinters, type PrinterList } from "./printers";

export interface SystemPrinterChoice {
  /** Whether the user picks a system printer here at all. */
  enabled: boolean;
  /** Until the first list arrives. */
  loading: boolean;
  printers: string[];
  /** The printer the cheques go to; null before the list arrives and when there is none. */
  selected: string | null;
  /** The printer server did not answer when asked for the list. */
  silent?: boolean;
  choose(printerName: string): void;
}

export interface SystemPrinterDeps {
  canChoose(): boolean;
  listPrinters(): Promise<PrinterList>;
}

const pageDeps: SystemPrinterDeps = { canChoose: canChooseSystemPrinter, listPrinters: () => listPrinters() };

/**
 * The system printer for a profile. The list is asked for again each time it becomes wanted, so a
 * printer installed meanwhile shows up; a choice made for one profile is not carried to another.
 */
export function useSystemPrinter(
  wanted: boolean,
  profileName: string,
  deps: SystemPrinterDeps = pageDeps,
): SystemPrinterChoice {
  const enabled = deps.canChoose();
  const [list, setList] = useState<PrinterList | null>(null);
  const [choice, setChoice] = useState<string | null>(null);
  const [choiceProfile, setChoiceProfile] = useState(profileName);
  if (choiceProfile !== profileName) {
    // Another profile: the printer chosen for the last one no longer holds, even if it comes back.
    setChoiceProfile(profileName);
    setChoice(null);
  }
  const asked = useRef(0);
  const listRef = useLatest(deps.listPrinters);

  useEffect(() => {
    if (!enabled || !wanted) return;
    const request = ++asked.current;
    let current = true;
    void listRef.current().then((answer) => {
      // An answer to an older request never replaces a newer one.
      if (current && request === asked.current) setList(answer);
    });
    return () => {
      current = false;
    };
  }, [enabled, wanted, listRef]);

  const choose = useCallback((printer: string) => setChoice(printer), []);

  const chosen = choiceProfile === profileName ? choice : null;
  let selected: string | null = null;
  if (list !== null) selected = chosen !== null && list.printers.includes(chosen) ? chosen : chooseSystemPrinter(list, profileName);
  return { enabled, loading: enabled && list === null, printers: list?.printers ?? [], selected, choose, ...(list?.silent ? { silent: true } : {}) };
}
