import { useCallback, useEffect, useRef, useState } from "react";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { getServices } from "../data/services";
import { uiSettingsStore } from "../prefs/store";
import { DEFAULT_PROFILE_NAME, defaultPrinterProfile } from "./profiles";

export interface PrinterProfilesChoice {
  /** Stored profiles by name, with the default profile in front when none is stored under its name. */
  profiles: PrinterProfile[];
  /** The chosen profile: the selected name's, else the first listed. */
  profile: PrinterProfile;
  selected: string;
  setSelected(printerName: string): void;
  reload(): Promise<void>;
}

/** The list of stored profiles with the default one always there. */
export function withDefaultProfile(stored: readonly PrinterProfile[]): PrinterProfile[] {
  return stored.some((profile) => profile.printerName === DEFAULT_PROFILE_NAME)
    ? [...stored]
    : [defaultPrinterProfile(), ...stored];
}

/** The profile a screen prints with, chosen first by the user's default printer. */
export function usePrinterProfiles(): PrinterProfilesChoice {
  const [profiles, setProfiles] = useState<PrinterProfile[]>(() => [defaultPrinterProfile()]);
  const [selection, setSelection] = useState<string>(
    () => uiSettingsStore.getState().defaultPrinter || DEFAULT_PROFILE_NAME,
  );
  const reads = useRef(0);
  const mounted = useRef(true);

  const reload = useCallback(async () => {
    const read = ++reads.current;
    try {
      const stored = await getServices().repos.printerProfiles.list();
      // Only the latest read counts, and none after the screen has gone.
      if (mounted.current && read === reads.current) setProfiles(withDefaultProfile(stored));
    } catch (error) {
      console.warn("print: the printer profiles could not be read", error);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  const profile =
    profiles.find((candidate) => candidate.printerName === selection) ?? profiles[0] ?? defaultPrinterProfile();
  return { profiles, profile, selected: profile.printerName, setSelected: setSelection, reload };
}
