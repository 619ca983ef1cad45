import { useEffect, useRef, useState } from "react";
import { useLocation } from "react-router-dom";
import type { Repos } from "@/app/data/repos";
import { getServices } from "@/app/data/services";
import { printerSetupStore } from "@/app/print/printerSetup";
import { tourStore } from "@/app/tour";
import { GUIDE_REFRESH_MS, type GuideFacts } from "./guide";

type StoredFacts = Omit<GuideFacts, "wizardPicture">;

/** The templates, the printer setups and the printed-cheque count, read together. */
export async function readGuideFacts(repos: Pick<Repos, "templates" | "printerSetup" | "cheques">): Promise<StoredFacts> {
  const [templates, setups, printed] = await Promise.all([repos.templates.list(), repos.printerSetup.list(), repos.cheques.printedCountByTemplate()]);
  return { templates, setups, printedCheques: Object.values(printed).reduce((sum, count) => sum + count, 0) };
}

/**
 * The guide's facts while `enabled`, read again on every path change, after a template is saved,
 * after a printer setup changes, every few seconds and when the window regains focus. An answer
 * that a newer read or disabling has overtaken is dropped; a failed read keeps the last facts.
 */
export function useGuideFacts(enabled: boolean, read: () => Promise<StoredFacts> = () => readGuideFacts(getServices().repos)): GuideFacts | null {
  const { pathname } = useLocation();
  const factsVersion = tourStore((state) => state.factsVersion);
  const wizardPicture = tourStore((state) => state.wizardPicture);
  const setupsVersion = printerSetupStore((state) => state.version);
  const [facts, setFacts] = useState<StoredFacts | null>(null);
  const [tick, setTick] = useState(0);
  const ticket = useRef(0);
  const latestRead = useRef(read);
  latestRead.current = read;

  useEffect(() => {
    if (!enabled) return;
    const again = () => setTick((count) => count + 1);
    const timer = setInterval(again, GUIDE_REFRESH_MS);
    window.addEventListener("focus", again);
    return () => {
      clearInterval(timer);
      window.removeEventListener("focus", again);
    };
  }, [enabled]);

  useEffect(() => {
    const mine = ++ticket.current;
    if (!enabled) return;
    latestRead.current().then(
      (next) => {
        if (mine === ticket.current) setFacts(next);
      },
      (error: unknown) => console.warn("onboarding: the guide's facts could not be read", error),
    );
  }, [enabled, pathname, factsVersion, setupsVersion, tick]);

  return facts ? { ...facts, wizardPicture } : null;
}
