// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installPrintShortcut, isEditableTarget, PRINT_REQUEST_EVENT, usePrintRequest } from "./shortcut";

let uninstall: () => void = () => {};
let requests = 0;
const countRequest = () => {
  requests += 1;
};

beforeEach(() => {
  requests = 0;
  uninstall = installPrintShortcut();
  window.addEventListener(PRINT_REQUEST_EVENT, countRequest);
});

afterEach(() => {
  uninstall();
  window.removeEventListener(PRINT_REQUEST_EVENT, countRequest);
  cleanup();
  document.body.innerHTML = "";
});

/** Dispatches a key press on `target`; answers whether the page's default action was stopped. */
function press(target: EventTarget, init: KeyboardEventInit): { prevented: boolean; reachedTarget: boolean } {
  let reachedTarget = false;
  const seen = () => {
    reachedTarget = true;
  };
  target.addEventListener("keydown", seen);
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  target.removeEventListener("keydown", seen);
  return { prevented: event.defaultPrevented, reachedTarget };
}

describe("the print shortcut", () => {
  it.each([
    ["Ctrl+P", { ctrlKey: true, key: "p", code: "KeyP" }],
    ["Cmd+P", { metaKey: true, key: "p", code: "KeyP" }],
    ["Ctrl+Shift+P", { ctrlKey: true, shiftKey: true, key: "P", code: "KeyP" }],
    ["Ctrl+P on an Arabic layout", { ctrlKey: true, key: "ح", code: "KeyP" }],
    ["Ctrl+P where P sits elsewhere", { ctrlKey: true, key: "p", code: "KeyR" }],
  ])("%s in a text field asks for a print and never reaches the page", (_, init) => {
    const input = document.body.appendChild(document.createElement("input"));
    expect(press(input, init)).toEqual({ prevented: true, reachedTarget: false });
    expect(requests).toBe(1);
  });

  it.each([
    ["Ctrl+Alt+P", { ctrlKey: true, altKey: true, key: "p", code: "KeyP" }],
    ["P alone", { key: "p", code: "KeyP" }],
    ["Shift+P", { shiftKey: true, key: "P", code: "KeyP" }],
    ["Ctrl+O", { ctrlKey: true, key: "o", code: "KeyO" }],
  ])("%s does nothing", (_, init) => {
    const input = document.body.appendChild(document.createElement("input"));
    expect(press(input, init)).toEqual({ prevented: false, reachedTarget: true });
    expect(requests).toBe(0);
  });

  it("asks once while the keys are held, swallowing the repeats", () => {
    const first = press(document.body, { ctrlKey: true, key: "p", code: "KeyP" });
    const repeats = [1, 2, 3].map(() => press(document.body, { ctrlKey: true, key: "p", code: "KeyP", repeat: true }));
    expect([first, ...repeats].every((r) => r.prevented)).toBe(true);
    expect(requests).toBe(1);
  });

  it("stops after the remover runs", () => {
    uninstall();
    expect(press(document.body, { ctrlKey: true, key: "p", code: "KeyP" }).prevented).toBe(false);
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(menu);
    expect([requests, menu.defaultPrevented]).toEqual([0, false]);
  });
});

function element(html: string): Element {
  const holder = document.body.appendChild(document.createElement("div"));
  holder.innerHTML = html;
  return holder.querySelector("[data-target]") ?? holder.firstElementChild!;
}

describe("the page's context menu", () => {
  it.each([
    ['<textarea data-target></textarea>', true],
    ['<textarea data-target readonly></textarea>', false],
    ['<textarea data-target disabled></textarea>', false],
    ['<input data-target>', true],
    ...["text", "search", "email", "url", "tel", "password", "number"].map((type) => [`<input data-target type="${type}">`, true] as const),
    ['<input data-target type="text" readonly>', false],
    ['<input data-target type="number" disabled>', false],
    ['<input data-target type="checkbox">', false],
    ['<input data-target type="date">', false],
    ['<button data-target>Print</button>', false],
    ['<div contenteditable="true"><p><b data-target>x</b></p></div>', true],
    ['<div contenteditable=""><span data-target>x</span></div>', true],
    ['<div contenteditable="plaintext-only"><span data-target>x</span></div>', true],
    ['<div contenteditable="false"><span data-target>x</span></div>', false],
    ['<div contenteditable="FALSE"><span data-target>x</span></div>', false],
    ['<p data-target>Plain text</p>', false],
  ] as const)("%s is editable: %s", (html, editable) => {
    const target = element(html);
    expect(isEditableTarget(target)).toBe(editable);
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    target.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(!editable);
  });

  it("judges a text node by its element, and no element as not editable", () => {
    const editable = element('<div contenteditable="true" data-target>words</div>');
    expect(isEditableTarget(editable.firstChild)).toBe(true);
    expect(isEditableTarget(document.createTextNode("alone"))).toBe(false);
    expect(isEditableTarget(null)).toBe(false);
    expect(isEditableTarget(window)).toBe(false);
  });
});

function Listener({ callback, enabled }: { callback: () => void; enabled: boolean }) {
  usePrintRequest(callback, enabled);
  return null;
}

describe("usePrintRequest", () => {
  const request = () => window.dispatchEvent(new CustomEvent(PRINT_REQUEST_EVENT));

  it("calls the latest callback while enabled, and stops when disabled or unmounted", () => {
    const first = vi.fn();
    const second = vi.fn();
    const view = render(<Listener callback={first} enabled />);
    request();
    view.rerender(<Listener callback={second} enabled />);
    request();
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1]);

    view.rerender(<Listener callback={second} enabled={false} />);
    request();
    view.rerender(<Listener callback={second} enabled />);
    view.unmount();
    request();
    expect(second).toHaveBeenCalledTimes(1);
  });
});
