// Runs in a production build of the page: the designer canvas on a 20-field cheque, or a bare React
// div moved by useState on every pointer move, with the timing of each move and of each frame.
import "@/styles.css";
import { useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { initI18n } from "@/app/i18n";
import type { Template } from "@/app/model/template";
import { mount as mountCanvas } from "../harness/fixtures/editor-canvas";

export interface DragFigures {
  /** Per pointer move: from the event to the end of the DOM writes of the frame that drew it. */
  moveMs: number[];
  /** Between consecutive animation frames while the drag ran. */
  frameMs: number[];
  /** From the release to the next painted frame. */
  releaseMs: number;
}

/** Resolves just after the next frame has been painted. */
function nextPaint(): Promise<number> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    });
  });
}

function Bare() {
  const [at, setAt] = useState({ x: 300, y: 300 });
  const [down, setDown] = useState(false);
  return (
    <div
      data-bare=""
      onPointerDown={(e) => {
        e.currentTarget.setPointerCapture(e.pointerId);
        setDown(true);
      }}
      onPointerMove={(e) => {
        if (down) setAt({ x: e.clientX, y: e.clientY });
      }}
      onPointerUp={() => setDown(false)}
      style={{ position: "absolute", left: at.x - 50, top: at.y - 15, width: 100, height: 30, background: "#ccd" }}
    />
  );
}

let root: Root | null = null;
let element: HTMLElement | null = null;

/** Starts timing; `finish` after the release gives the figures. */
function record(target: HTMLElement) {
  let pending: number[] = [];
  let lastWrite = 0;
  const moveMs: number[] = [];
  const frames: number[] = [];
  let releaseAt = 0;
  let released: Promise<number> | null = null;
  let running = true;
  const settle = () => {
    const still: number[] = [];
    for (const t of pending) {
      if (lastWrite > t) moveMs.push(lastWrite - t);
      else still.push(t);
    }
    pending = still;
  };
  const onMove = () => pending.push(performance.now());
  const onUp = () => {
    releaseAt = performance.now();
    released = nextPaint();
  };
  window.addEventListener("pointermove", onMove, true);
  window.addEventListener("pointerup", onUp, true);
  const observer = new MutationObserver(() => {
    lastWrite = performance.now();
  });
  observer.observe(target, { attributes: true, childList: true, characterData: true, subtree: true });
  const loop = (t: number) => {
    settle();
    frames.push(t);
    if (running) requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  return {
    async finish(): Promise<DragFigures> {
      const paintedAt = await (released ?? nextPaint());
      running = false;
      settle();
      observer.disconnect();
      window.removeEventListener("pointermove", onMove, true);
      window.removeEventListener("pointerup", onUp, true);
      const frameMs = frames.slice(1).map((t, i) => t - frames[i]!);
      return { moveMs, frameMs, releaseMs: paintedAt - releaseAt };
    },
  };
}

let recorder: ReturnType<typeof record> | null = null;

declare global {
  interface Window {
    canvasBench: {
      showCanvas(template: Template): Promise<void>;
      showBare(): Promise<void>;
      start(): void;
      finish(): Promise<DragFigures>;
    };
  }
}

function reset() {
  root?.unmount();
  root = null;
  element?.remove();
  element = document.createElement("div");
  element.style.cssText = "position: fixed; inset: 0";
  document.getElementById("root")!.append(element);
}

window.canvasBench = {
  async showCanvas(template) {
    reset();
    mountCanvas(element!, { template });
    await new Promise<void>((resolve) => {
      const check = () => (document.querySelector("[data-canvas-sheet] [data-cheque-surface]") ? resolve() : setTimeout(check, 20));
      check();
    });
    await document.fonts.ready;
    await nextPaint();
  },
  async showBare() {
    reset();
    root = createRoot(element!);
    root.render(<Bare />);
    await nextPaint();
  },
  start() {
    recorder = record(document.body);
  },
  finish() {
    return recorder!.finish();
  },
};

void initI18n("en").then(() => {
  document.documentElement.dataset.ready = "true";
});
