/**
 * Each printer's paper face and calibration times. Every write bumps `printerSetupStore`, and every
 * mounted setup hook reads again.
 */
import { useEffect, useState } from "react";
import { create } from "zustand";
import { getServices } from "../data/services";
import { emptyPrinterSetup, type PrinterFace, type PrinterSetup } from "../data/repos/printerSetup";
import { nowIso } from "../start/ids";

export interface PrinterSetupVersion {
  version: number;
  bump(): void;
}

export const printerSetupStore = create<PrinterSetupVersion>()((set) => ({
  version: 0,
  bump: () => set((state) => ({ version: state.version + 1 })),
}));

const setupRepo = () => getServices().repos.printerSetup;
const bump = () => printerSetupStore.getState().bump();

export async function getPrinterSetup(printerName: string): Promise<PrinterSetup> {
  return (await setupRepo().get(printerName)) ?? emptyPrinterSetup(printerName);
}

export function listPrinterSetups(): Promise<PrinterSetup[]> {
  return setupRepo().list();
}

export async function recordPrinterFace(printerName: string, face: PrinterFace): Promise<void> {
  await setupRepo().setFace(printerName, face, nowIso());
  bump();
}

export async function recordTestPrinted(printerName: string): Promise<void> {
  await setupRepo().markTestPrinted(printerName, nowIso());
  bump();
}

export async function recordCorrectionsSaved(printerName: string): Promise<void> {
  await setupRepo().markCorrectionsSaved(printerName, nowIso());
  bump();
}

/** The named printer's setup, or null before it is read and when no printer is named. */
export function usePrinterSetup(printerName: string | null | undefined): PrinterSetup | null {
  const version = printerSetupStore((state) => state.version);
  const [read, setRead] = useState<PrinterSetup | null>(null);
  useEffect(() => {
    if (!printerName) return;
    let current = true;
    getPrinterSetup(printerName).then(
      (setup) => current && setRead(setup),
      (error: unknown) => console.warn("print: the printer setup could not be read", error),
    );
    return () => {
      current = false;
    };
  }, [printerName, version]);
  // An answer for an earlier name never shows under the new one.
  return printerName && read?.printerName === printerName ? read : null;
}

/** Every stored printer setup while `enabled`; empty until read. */
export function usePrinterSetups(enabled = true): PrinterSetup[] {
  const version = printerSetupStore((state) => state.version);
  const [setups, setSetups] = useState<PrinterSetup[]>([]);
  useEffect(() => {
    if (!enabled) return;
    let current = true;
    listPrinterSetups().then(
      (list) => current && setSetups(list),
      (error: unknown) => console.warn("print: the printer setups could not be read", error),
    );
    return () => {
      current = false;
    };
  }, [enabled, version]);
  return setups;
}
