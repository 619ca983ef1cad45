// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { useRef, useState } from "react";
import { backdropClose, focusableElements, trapKeys, useFocusTrap } from "./focus";

afterEach(() => {
  document.body.innerHTML = "";
});

function container(html: string): HTMLElement {
  const element = document.createElement("div");
  element.tabIndex = -1;
  element.innerHTML = html;
  document.body.append(element);
  return element;
}

const key = (name: string, options: KeyboardEventInit = {}) => new KeyboardEvent("keydown", { key: name, cancelable: true, bubbles: true, ...options });

describe("focusableElements", () => {
  it("finds what takes focus and leaves out disabled, hidden and inert content", () => {
    const root = container(`
      <a id="link" href="#x">x</a><a id="bare">no address</a>
      <button id="button">b</button><button id="off" disabled>b</button>
      <input id="text"><input id="secret" type="hidden"><input id="locked" disabled>
      <select id="select"></select><textarea id="area"></textarea>
      <div id="tab" tabindex="0"></div><div id="minus" tabindex="-1"></div>
      <div id="edit" contenteditable="true"></div>
      <div hidden><button id="in-hidden">b</button></div>
      <div inert><button id="in-inert">b</button></div>`);
    expect(focusableElements(root).map((element) => element.id)).toEqual(["link", "button", "text", "select", "area", "tab", "edit"]);
  });
});

describe("trapKeys", () => {
  it("wraps Tab from the last to the first and Shift+Tab from the first (or the overlay) to the last", () => {
    const root = container('<button id="a">a</button><button id="b">b</button><button id="c">c</button>');
    const [a, , c] = focusableElements(root);
    c!.focus();
    trapKeys(key("Tab"), root, null);
    expect(document.activeElement).toBe(a);
    trapKeys(key("Tab", { shiftKey: true }), root, null);
    expect(document.activeElement).toBe(c);
    root.focus();
    trapKeys(key("Tab", { shiftKey: true }), root, null);
    expect(document.activeElement).toBe(c);
    root.focus();
    trapKeys(key("Tab"), root, null);
    expect(document.activeElement).toBe(a);
  });

  it("keeps focus on an overlay with nothing focusable in it", () => {
    const root = container("<p>text only</p>");
    root.focus();
    const event = key("Tab");
    trapKeys(event, root, null);
    expect(event.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(root);
  });

  it("closes on Escape only when dismissible and no one took the key before", () => {
    const root = container("<button>a</button>");
    const close = vi.fn();
    const taken = key("Escape");
    taken.preventDefault();
    trapKeys(taken, root, close);
    expect(close).not.toHaveBeenCalled();

    const locked = key("Escape");
    trapKeys(locked, root, null);
    expect(locked.defaultPrevented).toBe(true);

    trapKeys(key("Escape"), root, close);
    expect(close).toHaveBeenCalledOnce();
  });
});

describe("backdropClose", () => {
  it("closes only for a press and a click that are both on the backdrop itself", () => {
    const backdrop = container('<input id="field">');
    const field = backdrop.querySelector("input")!;
    const close = vi.fn();
    const handlers = backdropClose(close);
    const event = (target: Element) => ({ target, currentTarget: backdrop, preventDefault: () => undefined }) as never;
    handlers.onMouseDown(event(field));
    handlers.onClick(event(backdrop));
    expect(close).not.toHaveBeenCalled();
    handlers.onMouseDown(event(backdrop));
    handlers.onClick(event(backdrop));
    expect(close).toHaveBeenCalledOnce();
  });
});

describe("useFocusTrap", () => {
  function Steps() {
    const ref = useRef<HTMLDivElement | null>(null);
    const [step, setStep] = useState(1);
    useFocusTrap(ref, true);
    return (
      <div ref={ref} tabIndex={-1} data-testid="overlay">
        <p>Step {step}</p>
        {step === 1 ? (
          <button onClick={() => setStep(2)}>Next</button>
        ) : (
          <>
            <button>Back</button>
            <button data-autofocus="">Done</button>
          </>
        )}
      </div>
    );
  }

  it("puts focus back inside when the focused control is replaced by the next step's", async () => {
    const view = render(<Steps />);
    const next = view.getByText("Next");
    expect(document.activeElement).toBe(next);
    await act(async () => next.click());
    expect(document.activeElement).toBe(view.getByText("Done"));
  });

  it("leaves focus alone when it moved away on purpose before something was removed", () => {
    const view = render(
      <>
        <Steps />
        <button>Outside</button>
      </>,
    );
    const outside = view.getByText("Outside");
    act(() => outside.focus());
    act(() => view.getByText("Next").click());
    expect(document.activeElement).toBe(outside);
  });
});
