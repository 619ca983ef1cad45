import { useCallback, useEffect, useRef, useState } from "react";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { getServices } from "../data/services";
import { uiSettingsStore } from "../prefs/store";
import { DEFAULT_PROFILE_NAME, defaultPrinterProfile } from "./profiles";

/** What of a profile a screen may change: everything but its name and its one page mode. */
export type ProfileChange = Partial<Omit<PrinterProfile, "printerName" | "pageMode">>;

export interface PrinterProfilesChoice {
  /** Stored profiles by name, with the default profile in front when none is stored under its name. */
  profiles: PrinterProfile[];
  /**
   * The chosen profile: the selected name's, else the first listed. Until the stored profiles have
   * been read it is a stand-in under the selected name, which nothing may print with or save.
   */
  profile: PrinterProfile;
  selected: string;
  /** True once the stored profiles have been read: `profile` is then the stored one. */
  loaded: boolean;
  setSelected(printerName: string): void;
  reload(): Promise<void>;
  /**
   * Merges changes into the listed profile of that name, on the screen only (the caller stores
   * it), and answers the changed profile; null while the list is not read or names no such profile.
   */
  edit(printerName: string, changes: ProfileChange): PrinterProfile | null;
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
  const [loaded, setLoaded] = useState(false);
  const [selection, setSelection] = useState<string>(
    () => uiSettingsStore.getState().defaultPrinter || DEFAULT_PROFILE_NAME,
  );
  // The list as last set, so edits made in quick succession build on one another.
  const listRef = useRef(profiles);
  const loadedRef = useRef(false);
  const reads = useRef(0);
  const edits = useRef(0);
  const mounted = useRef(true);

  const reload = useCallback(async (): Promise<void> => {
    const read = ++reads.current;
    const editsBefore = edits.current;
    let stored: PrinterProfile[];
    try {
      stored = await getServices().repos.printerProfiles.list();
    } catch (error) {
      console.warn("print: the printer profiles could not be read", error);
      return;
    }
    // Only the latest read counts, and none after the screen has gone.
    if (!mounted.current || read !== reads.current) return;
    // A profile edited on the screen since the read began may be older in it than on the screen;
    // its save was queued before the next read, which sees it.
    if (edits.current !== editsBefore) return reload();
    listRef.current = withDefaultProfile(stored);
    loadedRef.current = true;
    setProfiles(listRef.current);
    setLoaded(true);
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  const edit = useCallback((printerName: string, changes: ProfileChange): PrinterProfile | null => {
    if (!loadedRef.current) return null;
    const current = listRef.current.find((candidate) => candidate.printerName === printerName);
    if (!current) return null;
    const next: PrinterProfile = { ...current, ...changes, printerName: current.printerName, pageMode: current.pageMode };
    edits.current += 1;
    listRef.current = listRef.current.map((candidate) => (candidate === current ? next : candidate));
    setProfiles(listRef.current);
    return next;
  }, []);

  const profile =
    profiles.find((candidate) => candidate.printerName === selection) ??
    (loaded ? profiles[0] : undefined) ??
    defaultPrinterProfile(selection);
  return { profiles, profile, selected: profile.printerName, loaded, setSelected: setSelection, reload, edit };
}
