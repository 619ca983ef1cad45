/**
 * The printer settings' working copies: the profiles as stored (edited in place), the chosen one,
 * the system's printers for new profiles and the size the preview draws. Every edit is saved at
 * once; a save is awaited, so the user hears of one that failed.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { PrinterProfile } from "../../app/data/repos";
import { getServices } from "../../app/data/services";
import { uiSettingsStore } from "../../app/prefs";
import { DEFAULT_PROFILE_NAME, defaultPrinterProfile, listPrinters, recordCorrectionsSaved } from "../../app/print";
import { withDefaultProfile } from "../../app/print/usePrinterProfiles";
import { useToast } from "../../app/ui";
import { DEFAULT_PREVIEW_SIZE, type PreviewSize } from "./correctionPreview";
import { storedProfileNumber, touchesCorrections, type ProfileChange, type ProfileNumberKey, type TypedNumbers } from "./profileEdits";

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface PrinterSettingsState {
  profiles: PrinterProfile[];
  /** The profile on the screen: the chosen one, else the first, else a fresh default. */
  profile: PrinterProfile;
  /** What is typed into the shown profile's numeric fields, in or out of range. */
  typed: TypedNumbers;
  installed: string[];
  previewSize: PreviewSize;
  newName: string;
  choose(printerName: string): void;
  change(changes: ProfileChange): void;
  changeNumber(key: ProfileNumberKey, value: number | null): void;
  makeDefault(): void;
  remove(): Promise<void>;
  setNewName(name: string): void;
  add(): Promise<void>;
}

export function usePrinterSettings(): PrinterSettingsState {
  const { t } = useTranslation("settings");
  const toast = useToast();
  const [profiles, setProfiles] = useState<PrinterProfile[]>(() => [defaultPrinterProfile()]);
  const [chosen, setChosen] = useState(() => uiSettingsStore.getState().defaultPrinter || DEFAULT_PROFILE_NAME);
  const [typed, setTyped] = useState<TypedNumbers>({});
  const [installed, setInstalled] = useState<string[]>([]);
  const [previewSize, setPreviewSize] = useState<PreviewSize>(DEFAULT_PREVIEW_SIZE);
  const [newName, setNewName] = useState("");
  const mounted = useRef(true);
  // The list as last set, so edits made in quick succession build on one another.
  const listRef = useRef(profiles);
  listRef.current = profiles;

  const profile = profiles.find((candidate) => candidate.printerName === chosen) ?? profiles[0] ?? defaultPrinterProfile();

  const readProfiles = useCallback(async () => {
    try {
      const stored = await getServices().repos.printerProfiles.list();
      if (mounted.current) setProfiles(withDefaultProfile(stored));
    } catch (error) {
      console.warn("settings: the printer profiles could not be read", error);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void readProfiles();
    listPrinters().then((list) => mounted.current && setInstalled(list.printers));
    getServices()
      .repos.templates.list()
      .then(
        (templates) => {
          const latest = templates.reduce<(typeof templates)[number] | null>((best, t) => (best === null || t.updatedAt > best.updatedAt ? t : best), null);
          if (latest && mounted.current) setPreviewSize({ widthMm: latest.widthMm, heightMm: latest.heightMm });
        },
        (error: unknown) => console.warn("settings: the templates could not be read", error),
      );
    return () => {
      mounted.current = false;
    };
  }, [readProfiles]);

  const choose = useCallback((printerName: string) => {
    setChosen(printerName);
    setTyped({});
  }, []);

  const saveFailed = useCallback(
    (error: unknown) => {
      console.warn("settings: the printer profile could not be saved", error);
      toast.show({ tone: "danger", title: t("printers.saveFailed"), body: messageOf(error) });
    },
    [t, toast],
  );

  const save = useCallback(
    async (next: PrinterProfile, corrections: boolean) => {
      try {
        await getServices().repos.printerProfiles.save(next);
      } catch (error) {
        saveFailed(error);
        return;
      }
      if (!corrections) return;
      await recordCorrectionsSaved(next.printerName).catch((error: unknown) =>
        console.warn("settings: the saved correction could not be recorded", error),
      );
    },
    [saveFailed],
  );

  const change = useCallback(
    (changes: ProfileChange) => {
      const list = listRef.current;
      const current = list.find((candidate) => candidate.printerName === profile.printerName) ?? profile;
      const next = { ...current, ...changes };
      const nextList = list.some((candidate) => candidate.printerName === next.printerName)
        ? list.map((candidate) => (candidate.printerName === next.printerName ? next : candidate))
        : [next, ...list];
      listRef.current = nextList;
      setProfiles(nextList);
      void save(next, touchesCorrections(changes));
    },
    [profile, save],
  );

  const changeNumber = useCallback(
    (key: ProfileNumberKey, value: number | null) => {
      setTyped((current) => ({ ...current, [key]: value }));
      change({ [key]: storedProfileNumber(key, value) });
    },
    [change],
  );

  const makeDefault = useCallback(() => {
    uiSettingsStore.getState().update({ defaultPrinter: profile.printerName });
  }, [profile.printerName]);

  const remove = useCallback(async () => {
    const name = profile.printerName;
    if (name === DEFAULT_PROFILE_NAME) return;
    try {
      await getServices().repos.printerProfiles.remove(name);
    } catch (error) {
      console.warn("settings: the printer profile could not be deleted", error);
      toast.show({ tone: "danger", title: t("printers.deleteFailed"), body: messageOf(error) });
      return;
    }
    const settings = uiSettingsStore.getState();
    if (settings.defaultPrinter === name) settings.update({ defaultPrinter: DEFAULT_PROFILE_NAME });
    choose(DEFAULT_PROFILE_NAME);
    await readProfiles();
  }, [choose, profile.printerName, readProfiles, t, toast]);

  const add = useCallback(async () => {
    const name = newName.trim();
    if (name === "" || listRef.current.some((candidate) => candidate.printerName === name)) return;
    try {
      await getServices().repos.printerProfiles.save(defaultPrinterProfile(name));
    } catch (error) {
      saveFailed(error);
      return;
    }
    setNewName("");
    toast.show({ tone: "success", title: t("printers.saved") });
    await readProfiles();
    choose(name);
  }, [choose, newName, readProfiles, saveFailed, t, toast]);

  return { profiles, profile, typed, installed, previewSize, newName, choose, change, changeNumber, makeDefault, remove, setNewName, add };
}
