/**
 * The notice an update leaves when it reset every printer correction: a banner until the user
 * dismisses it, or prints an alignment test after the reset.
 */
import { useEffect, useState, type ComponentType, type ReactElement } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import { CORRECTIONS_RESET_KEY } from "../data/migrations/resetPrinterCorrections";
import type { SettingsRepo } from "../data/repos/settings";
import { getServices } from "../data/services";
import { nowIso } from "../start/ids";
import { uiSettingsStore } from "../prefs/store";
import { Button } from "../ui/Button";
import { NoticeBanner } from "../ui/NoticeBanner";
import { usePrinterSetups } from "./printerSetup";
import { DEFAULT_PROFILE_NAME } from "./profiles";

export interface CorrectionsNotice {
  /** When the corrections were reset (ISO-8601). */
  at: string;
  /** The printers that had corrections; empty when only the paper changed. */
  printers: string[];
  dismissedAt: string | null;
}

/** A stored value counts when it is an object with a list of printers. */
export function readCorrectionsNotice(value: unknown): CorrectionsNotice | null {
  if (typeof value !== "object" || value === null) return null;
  const { at, printers, dismissedAt } = value as Record<string, unknown>;
  if (!Array.isArray(printers)) return null;
  return {
    at: typeof at === "string" ? at : "",
    printers: printers.filter((name): name is string => typeof name === "string"),
    dismissedAt: typeof dismissedAt === "string" ? dismissedAt : null,
  };
}

/** The notice as stored, or null when there is none (or what is stored is not one). */
export async function loadCorrectionsNotice(settings: Pick<SettingsRepo, "get">): Promise<CorrectionsNotice | null> {
  return readCorrectionsNotice(await settings.get(CORRECTIONS_RESET_KEY));
}

export interface CorrectionsNoticeState {
  notice: CorrectionsNotice | null;
  loaded: boolean;
  load(): Promise<void>;
  dismiss(): Promise<void>;
}

const settings = () => getServices().repos.settings;

export const correctionsNoticeStore = create<CorrectionsNoticeState>()((set, get) => {
  let loading: Promise<void> | null = null;
  return {
    notice: null,
    loaded: false,
    load() {
      loading ??= loadCorrectionsNotice(settings())
        .then(
          (notice) => set({ notice, loaded: true }),
          (error: unknown) => {
            console.warn("print: the corrections notice could not be read", error);
            set({ notice: null, loaded: true });
          },
        )
        .finally(() => {
          loading = null;
        });
      return loading;
    },
    async dismiss() {
      const { notice } = get();
      if (notice === null || notice.dismissedAt !== null) return;
      const dismissed = { ...notice, dismissedAt: nowIso() };
      set({ notice: dismissed });
      try {
        await settings().set(CORRECTIONS_RESET_KEY, dismissed);
      } catch (error) {
        // It stays dismissed in memory until the page is loaded again.
        console.warn("print: the corrections notice could not be saved as dismissed", error);
      }
    },
  };
});

export interface CorrectionsResetNotice {
  banner: ReactElement | null;
  /** The alignment dialog the banner opens: none until it is first opened, then kept. */
  dialog: ReactElement | null;
}

/** What the banner needs of the alignment dialog it opens. */
export interface AlignmentDialogLauncher {
  open: boolean;
  onClose(): void;
  printerName?: string;
}

/**
 * The application frame's banner for the notice; it dismisses itself after a later test print.
 * Given the alignment dialog, the banner's action opens it for the user's default printer; the
 * dialog outlives the banner, which goes as soon as the test has printed.
 */
export function useCorrectionsResetNotice(AlignmentDialog?: ComponentType<AlignmentDialogLauncher>): CorrectionsResetNotice {
  const { t } = useTranslation(["alignment", "print"]);
  const { notice, loaded, dismiss } = correctionsNoticeStore();
  const shown = notice !== null && notice.dismissedAt === null;
  const setups = usePrinterSetups(shown);
  const defaultPrinter = uiSettingsStore((state) => state.defaultPrinter);
  const [alignment, setAlignment] = useState<"never" | "open" | "closed">("never");

  useEffect(() => {
    if (!loaded) void correctionsNoticeStore.getState().load();
  }, [loaded]);

  const testedSince = shown && setups.some((setup) => setup.testPrintedAt !== null && setup.testPrintedAt >= notice.at);
  useEffect(() => {
    if (testedSince) void dismiss();
  }, [testedSince, dismiss]);

  const dialog =
    AlignmentDialog === undefined || alignment === "never" ? null : (
      <AlignmentDialog
        key="corrections-alignment"
        open={alignment === "open"}
        onClose={() => setAlignment("closed")}
        printerName={defaultPrinter || DEFAULT_PROFILE_NAME}
      />
    );
  if (!shown || testedSince) return { banner: null, dialog };
  const paper = notice.printers.length === 0;
  const banner = (
    <NoticeBanner
      key="corrections-reset"
      tone="warning"
      title={paper ? t("alignment:resetNotice.paper.title") : t("alignment:resetNotice.title")}
      body={
        paper
          ? t("alignment:resetNotice.paper.body", { paper: t("print:paper.a4_center") })
          : t("alignment:resetNotice.body")
      }
      action={
        AlignmentDialog === undefined ? undefined : (
          <Button size="sm" variant="secondary" onClick={() => setAlignment("open")} data-corrections-action="">
            {t("alignment:resetNotice.action")}
          </Button>
        )
      }
      onDismiss={() => void dismiss()}
      dismissLabel={t("alignment:resetNotice.dismiss")}
    />
  );
  return { banner, dialog };
}
