/**
 * The printer settings' working copies over the one profile hook: the stored profiles (edited in
 * place), the chosen one, the system's printers for new profiles and the size the preview draws.
 * Every edit is saved at once to the stored profile shown, and only to it; a save is awaited, so
 * the user hears of one that failed.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { PrinterProfile } from "../../app/data/repos";
import { getServices } from "../../app/data/services";
import { uiSettingsStore } from "../../app/prefs";
import { DEFAULT_PROFILE_NAME, defaultPrinterProfile, listPrinters, recordCorrectionsSaved, usePrinterProfiles, type ProfileChange } from "../../app/print";
import { useToast } from "../../app/ui";
import { DEFAULT_PREVIEW_SIZE, type PreviewSize } from "./correctionPreview";
import { storedProfileNumber, touchesCorrections, type ProfileNumberKey, type TypedNumbers } from "./profileEdits";
import { errorText } from "@/app/model/errorText";

export interface PrinterSettingsState {
  profiles: PrinterProfile[];
  /** The profile on the screen: the chosen one, else the first, else a fresh default. */
  profile: PrinterProfile;
  /**
   * False until the stored profiles have been read. Edits made before then are held and given to
   * the stored profile shown once it is known; actions that name a profile wait.
   */
  loaded: boolean;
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
  const printers = usePrinterProfiles();
  const { profiles, loaded, setSelected, reload, edit } = printers;
  const [typed, setTyped] = useState<TypedNumbers>({});
  // Edits made while the stored profiles are read: shown at once, stored once the profile is known.
  const [held, setHeld] = useState<ProfileChange>({});
  const [installed, setInstalled] = useState<string[]>([]);
  const [previewSize, setPreviewSize] = useState<PreviewSize>(DEFAULT_PREVIEW_SIZE);
  const [newName, setNewName] = useState("");
  const mounted = useRef(true);

  const profile = loaded ? printers.profile : { ...printers.profile, ...held };

  useEffect(() => {
    mounted.current = true;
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
  }, []);

  const choose = useCallback(
    (printerName: string) => {
      setSelected(printerName);
      setTyped({});
    },
    [setSelected],
  );

  const saveFailed = useCallback(
    (error: unknown) => {
      console.warn("settings: the printer profile could not be saved", error);
      toast.show({ tone: "danger", title: t("printers.saveFailed"), body: errorText(error) });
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

  const shownName = printers.profile.printerName;
  const change = useCallback(
    (changes: ProfileChange) => {
      if (!loaded) {
        setHeld((current) => ({ ...current, ...changes }));
        return;
      }
      const next = edit(shownName, changes);
      if (next) void save(next, touchesCorrections(changes));
    },
    [edit, loaded, save, shownName],
  );

  // The list has arrived: what was changed meanwhile goes to the stored profile now shown, over its
  // stored values.
  useEffect(() => {
    if (!loaded || Object.keys(held).length === 0) return;
    setHeld({});
    const next = edit(shownName, held);
    if (next) void save(next, touchesCorrections(held));
  }, [edit, held, loaded, save, shownName]);

  const changeNumber = useCallback(
    (key: ProfileNumberKey, value: number | null) => {
      setTyped((current) => ({ ...current, [key]: value }));
      change({ [key]: storedProfileNumber(key, value) });
    },
    [change],
  );

  const makeDefault = useCallback(() => {
    if (!loaded) return;
    uiSettingsStore.getState().update({ defaultPrinter: shownName });
  }, [loaded, shownName]);

  const remove = useCallback(async () => {
    const name = shownName;
    if (!loaded || name === DEFAULT_PROFILE_NAME) return;
    try {
      await getServices().repos.printerProfiles.remove(name);
    } catch (error) {
      console.warn("settings: the printer profile could not be deleted", error);
      toast.show({ tone: "danger", title: t("printers.deleteFailed"), body: errorText(error) });
      return;
    }
    const settings = uiSettingsStore.getState();
    if (settings.defaultPrinter === name) settings.update({ defaultPrinter: DEFAULT_PROFILE_NAME });
    choose(DEFAULT_PROFILE_NAME);
    await reload();
  }, [choose, loaded, reload, shownName, t, toast]);

  const add = useCallback(async () => {
    const name = newName.trim();
    // Before the list is read a stored profile of that name is not known, and would be overwritten.
    if (!loaded || name === "" || profiles.some((candidate) => candidate.printerName === name)) return;
    try {
      await getServices().repos.printerProfiles.save(defaultPrinterProfile(name));
    } catch (error) {
      saveFailed(error);
      return;
    }
    setNewName("");
    toast.show({ tone: "success", title: t("printers.saved") });
    await reload();
    choose(name);
  }, [choose, loaded, newName, profiles, reload, saveFailed, t, toast]);

  return { profiles, profile, loaded, typed, installed, previewSize, newName, choose, change, changeNumber, makeDefault, remove, setNewName, add };
}
