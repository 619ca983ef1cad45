// @vitest-environment jsdom
// The About section's data folder: what the user is told when the path is copied, and when the
// clipboard refuses it.
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "../../app/ui";
import { renderWithI18n } from "../../app/ui/testing/renderWithI18n";

const FOLDER = "/home/u/.config/com.tallyquill.app";
vi.mock("../../app/platform/shell", async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopShell: () => true }));
vi.mock("../../app/platform/path", () => ({ appDataDir: () => Promise.resolve(FOLDER) }));

const { AboutSettings } = await import("./AboutSettings");

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const toastTexts = () => [...document.querySelectorAll("[data-toast-stack] [role]")].map((toast) => toast.textContent ?? "");

/** Shows the section with `clipboard` as the page's and presses "Copy path". */
async function copyWith(clipboard: Partial<Clipboard> | undefined) {
  vi.stubGlobal("navigator", { ...navigator, clipboard });
  await renderWithI18n(
    <ToastProvider closeLabel="Close">
      <AboutSettings />
    </ToastProvider>,
  );
  fireEvent.click(await screen.findByRole("button", { name: "Copy path" }));
}

describe("copying the data folder's path", () => {
  it("says so once the clipboard has the path", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    await copyWith({ writeText });
    await waitFor(() => expect(toastTexts()).toEqual(["Path copied"]));
    expect(writeText).toHaveBeenCalledWith(FOLDER);
  });

  it.each<[string, Partial<Clipboard> | undefined]>([
    ["refuses the write", { writeText: () => Promise.reject(new DOMException("not allowed", "NotAllowedError")) }],
    [
      "throws at once",
      {
        writeText: () => {
          throw new TypeError("no");
        },
      },
    ],
    ["is missing", undefined],
  ])("sends the user to the path shown when the clipboard %s", async (_name, clipboard) => {
    await copyWith(clipboard);
    await waitFor(() => expect(toastTexts()).toEqual(["The path could not be copied: select it and copy it by hand."]));
    expect(document.querySelector("[data-toast-stack] [data-tone]")?.getAttribute("data-tone")).toBe("warning");
    expect(document.querySelector("[data-data-folder-path]")?.textContent).toBe(FOLDER);
  });
});
