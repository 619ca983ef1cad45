import { useEffect, type ReactNode } from "react";
import { HashRouter, Route, Routes } from "react-router-dom";
import { loadPrintFonts } from "../render/fonts";
import { APP_NAME } from "./constants";
import { ServicesGate } from "./ServicesGate";

/**
 * Stands where the router and its frame go (their screens come later): every address shows the
 * product's first screen.
 */
function AppRouter() {
  return (
    <HashRouter>
      <Routes>
        <Route
          path="*"
          element={
            <main className="p-8 text-lg" data-screen="start">
              {APP_NAME}
            </main>
          }
        />
      </Routes>
    </HashRouter>
  );
}

/** The toast provider of the UI kit goes here, with `actions.close` as its close label. */
export function AppToastProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

/**
 * The page's root: the router (and, once they exist, the print root and the updated toast)
 * appear only when the data layer is ready.
 */
export function AppRoot() {
  return (
    <div className="h-full">
      <ServicesGate>
        <WarmPrintFonts />
        <AppRouter />
      </ServicesGate>
    </div>
  );
}

/**
 * Starts loading the print fonts once the data layer is ready, so the first preview or print does
 * not wait for them; a failure is settled inside `loadPrintFonts` and never blocks a screen.
 */
function WarmPrintFonts() {
  useEffect(() => {
    void loadPrintFonts().catch(() => undefined);
  }, []);
  return null;
}
