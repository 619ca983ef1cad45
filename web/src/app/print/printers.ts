import { errorText } from "../model/errorText";
import { hostCallDeps, type HostCallDeps } from "../platform/hostCall";
import { PRINTER_SILENT_TEXT } from "./nativePrint";

/** The system's printers as the host lists them, in the spooler's order, and its default printer. */
export interface PrinterList {
  printers: string[];
  defaultPrinter: string | null;
  /** The printer server did not answer within the host's limit: the list is empty for that reason. */
  silent?: boolean;
}

export type ListPrintersDeps = HostCallDeps;

const noPrinters = (): PrinterList => ({ printers: [], defaultPrinter: null });

function isPrinterList(value: unknown): value is PrinterList {
  if (typeof value !== "object" || value === null) return false;
  const { printers, defaultPrinter } = value as Record<string, unknown>;
  return (
    Array.isArray(printers) &&
    printers.every((name) => typeof name === "string") &&
    (defaultPrinter === null || typeof defaultPrinter === "string")
  );
}

/**
 * The system's printers: none in a plain browser, and none when the host cannot be asked (a failed
 * call reads as an empty list, so the page can still offer PDF export).
 */
export async function listPrinters(deps: ListPrintersDeps = hostCallDeps): Promise<PrinterList> {
  if (!deps.isDesktopShell()) return noPrinters();
  try {
    const invoke = await deps.loadInvoke();
    const answer = await invoke("list_printers");
    return isPrinterList(answer) ? answer : noPrinters();
  } catch (reason) {
    return errorText(reason).includes(PRINTER_SILENT_TEXT) ? { ...noPrinters(), silent: true } : noPrinters();
  }
}

/**
 * The printer to print on: the wanted one when the system has it, else the system's default when it
 * is listed, else the first printer, else none. A profile called "Default" names no printer, so it
 * lands on the system's default printer.
 */
export function chooseSystemPrinter(list: PrinterList, wanted: string | null): string | null {
  if (wanted !== null && list.printers.includes(wanted)) return wanted;
  if (list.defaultPrinter !== null && list.printers.includes(list.defaultPrinter)) return list.defaultPrinter;
  return list.printers[0] ?? null;
}
