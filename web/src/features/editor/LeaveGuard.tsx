/**
 * Keeps unsaved edits from being lost by accident: a navigation inside the program, the window's
 * close button and, in a plain browser, unloading the page all ask first while the template is dirty.
 */
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useBlocker } from "react-router-dom";
import { frontendLog } from "@/app/data/frontendLog";
import { isDesktopShell } from "@/app/platform/shell";
import { destroyWindow, onCloseRequested } from "@/app/platform/window";
import { Button, Modal } from "@/app/ui";
import { editorStore, isTemplateDirty, type EditorStore } from "./editorStore";

/**
 * Listens to the window's close request while `active`; a close while dirty calls `onAsk` instead.
 * True once the host holds close requests for the page.
 */
function useCloseRequest(active: boolean, onAsk: () => void, store: EditorStore): boolean {
  const [armed, setArmed] = useState(false);
  useEffect(() => {
    if (!active || !isDesktopShell()) return;
    let stopped = false;
    let stop: (() => void) | null = null;
    onCloseRequested((event) => {
      if (!isTemplateDirty(store.getState())) return;
      event.preventDefault();
      onAsk();
    }).then(
      (unlisten) => {
        if (stopped) return unlisten();
        stop = unlisten;
        setArmed(true);
      },
      (error: unknown) => void frontendLog("error", `close request not watched: ${String(error)}`),
    );
    return () => {
      stopped = true;
      stop?.();
      setArmed(false);
    };
  }, [active, onAsk, store]);
  return armed;
}

/** The browser's own prompt before the page unloads, while `active`. */
function useUnloadPrompt(active: boolean) {
  useEffect(() => {
    if (!active || isDesktopShell()) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines show their prompt only when a return value is set.
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, [active]);
}

export interface LeaveGuardProps {
  dirty: boolean;
  store?: EditorStore;
}

export function LeaveGuard({ dirty, store = editorStore }: LeaveGuardProps) {
  const { t } = useTranslation("editor");
  const blocker = useBlocker(({ currentLocation, nextLocation }) => currentLocation.pathname !== nextLocation.pathname && isTemplateDirty(store.getState()));
  const [closeAsked, setCloseAsked] = useState(false);
  const [ask] = useState(() => () => setCloseAsked(true));
  const closeGuarded = useCloseRequest(dirty, ask, store);
  useUnloadPrompt(dirty);

  const blocked = blocker.state === "blocked";
  const stay = () => {
    if (blocker.state === "blocked") blocker.reset();
    setCloseAsked(false);
  };
  const leave = () => {
    if (blocker.state === "blocked") return blocker.proceed();
    setCloseAsked(false);
    void destroyWindow().catch((error: unknown) => void frontendLog("error", `the window did not close: ${String(error)}`));
  };

  return (
    <>
      {/* Tells a test driving the window that a close now asks first. */}
      {closeGuarded && <span hidden data-close-guard="" />}
      <Modal
        open={blocked || closeAsked}
        onClose={stay}
        title={t("leaveTitle")}
        size="sm"
        footer={
          <>
            <Button onClick={stay} data-leave="stay">
              {t("stay")}
            </Button>
            <Button variant="danger" onClick={leave} data-leave="leave">
              {t("leave")}
            </Button>
          </>
        }
      >
        <p>{t("leaveBody")}</p>
      </Modal>
    </>
  );
}
