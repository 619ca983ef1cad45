// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { correctionsNoticeStore } from "../app/print/correctionsNotice";
import { renderWithI18n } from "../app/ui/testing/renderWithI18n";
import { AppShell } from "./AppShell";

const log = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("../app/data/frontendLog", () => ({ frontendLog: log }));

let explode = true;
function Boom() {
  if (explode) throw new Error("the ledger is on fire");
  return <p>templates screen</p>;
}

function shellAt(path: string) {
  const router = createMemoryRouter(
    [
      {
        element: <AppShell />,
        children: [
          { index: true, element: <Boom /> },
          { path: "fill", element: <p>fill screen</p> },
        ],
      },
    ],
    { initialEntries: [path] },
  );
  return renderWithI18n(<RouterProvider router={router} />);
}

// React re-throws a render error through the window once in development; the boundary has it.
const quiet = (event: ErrorEvent) => event.preventDefault();

beforeEach(() => {
  window.addEventListener("error", quiet);
  explode = true;
  log.mockClear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  // No notice stored: the shell does not reach for the database.
  correctionsNoticeStore.setState({ loaded: true, notice: null });
});

afterEach(() => {
  window.removeEventListener("error", quiet);
  cleanup();
  vi.restoreAllMocks();
});

describe("a screen that throws", () => {
  it("shows the error in its own area, logs it, and leaves the frame usable", async () => {
    await shellAt("/");
    expect(await screen.findByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("the ledger is on fire")).toBeTruthy();
    const [level, message] = log.mock.calls.at(-1) as unknown as [string, string];
    expect(level).toBe("error");
    expect(message).toMatch(/^screen crashed: the ledger is on fire\n.*Boom/s);

    fireEvent.click(screen.getByRole("button", { name: "Single cheque" }));
    expect(await screen.findByText("fill screen")).toBeTruthy();
    await waitFor(() => expect(screen.queryByText("Something went wrong")).toBeNull());
    expect(screen.getByRole("button", { name: "Single cheque" }).getAttribute("aria-current")).toBe("page");
  });

  it("renders the screen again on Try again", async () => {
    await shellAt("/");
    await screen.findByText("Something went wrong");
    explode = false;
    act(() => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(await screen.findByText("templates screen")).toBeTruthy();
  });
});
