// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { ComponentProps } from "react";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { TemplatesScreen } from "./TemplatesScreen";

const repos = vi.hoisted(() => ({
  templates: { list: vi.fn(), save: vi.fn(), remove: vi.fn(), count: vi.fn(), get: vi.fn() },
  cheques: { printedCountByTemplate: vi.fn(), list: vi.fn() },
  printerProfiles: { list: vi.fn() },
}));
vi.mock("@/app/data/services", () => ({ getServices: () => ({ repos }) }));
vi.mock("@/app/data/assetStore", async (original) => ({ ...(await original<object>()), assetUrl: async () => null, removeAsset: async () => {} }));
vi.mock("@/app/data/frontendLog", () => ({ frontendLog: vi.fn(async () => {}) }));

// Every drawing of a card, by template name.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock("@/app/ui", async (original) => {
  const ui = await original<typeof import("@/app/ui")>();
  return {
    ...ui,
    TemplateCard: (props: ComponentProps<typeof ui.TemplateCard>) => {
      drawn.push(props.name);
      return <ui.TemplateCard {...props} />;
    },
  };
});

const templates: Template[] = [
  sampleTemplate({ id: "a", name: "Salaries" }),
  sampleTemplate({ id: "b", name: "Rent" }),
  sampleTemplate({ id: "c", name: "Suppliers" }),
];

async function show() {
  const router = createMemoryRouter([{ path: "/", element: <TemplatesScreen /> }], { initialEntries: ["/"] });
  return renderWithI18n(
    <ToastProvider closeLabel="Close">
      <RouterProvider router={router} />
    </ToastProvider>,
  );
}

beforeEach(() => {
  drawn.length = 0;
  repos.templates.list.mockResolvedValue(templates);
  repos.cheques.printedCountByTemplate.mockResolvedValue({ a: 2 });
  repos.cheques.list.mockResolvedValue([]);
  repos.printerProfiles.list.mockResolvedValue([]);
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("the templates screen", () => {
  it("redraws no card when the search changes, neither those it keeps nor those it hides and shows again", async () => {
    await show();
    // The first read and render of the list: a loaded machine may take seconds over it.
    await screen.findByRole("button", { name: "Rent" }, { timeout: 15_000 });
    await waitFor(() => expect(screen.getByText("Nothing printed yet.")).toBeTruthy());
    const draws = () => ({ rent: drawn.filter((name) => name === "Rent").length, salaries: drawn.filter((name) => name === "Salaries").length });
    const before = draws();
    const search = screen.getByRole("searchbox", { name: "Search templates" });
    fireEvent.change(search, { target: { value: "ren" } });
    await waitFor(() => expect(screen.queryByRole("button", { name: "Salaries" })).toBeNull());
    fireEvent.change(search, { target: { value: "rent" } });
    expect(screen.getByRole("button", { name: "Rent" })).toBeTruthy();
    fireEvent.change(search, { target: { value: "nothing like it" } });
    await screen.findByText("No template matches “nothing like it”.");
    expect(screen.queryByRole("list", { name: "Templates" })).toBeNull();
    fireEvent.change(search, { target: { value: "" } });
    await screen.findByRole("button", { name: "Salaries" });
    expect(draws()).toEqual(before);
  });

  it("draws every card of a long list, each once", async () => {
    // Past the 40 cards the screen mounts first, so the rest follow in a later render.
    const many = Array.from({ length: 50 }, (_, i) => sampleTemplate({ id: `t${i}`, name: `Template ${i}` }));
    repos.templates.list.mockResolvedValue(many);
    const view = await show();
    await screen.findByRole("button", { name: "Template 0" }, { timeout: 15_000 });
    // The rest come in a render that yields to input, which a loaded machine may hold back a while.
    await waitFor(() => expect(view.container.querySelectorAll("[data-template-card]")).toHaveLength(50), { timeout: 15_000 });
    // The first cards are not drawn again when the rest follow.
    expect(drawn.filter((name) => name === "Template 0")).toHaveLength(1);
    expect(drawn.filter((name) => name === "Template 49")).toHaveLength(1);
  }, 60_000);

  it("shows placeholders only when loading outlasts 300 ms", async () => {
    repos.templates.list.mockReturnValue(new Promise(() => {}));
    const view = await show();
    expect(view.container.querySelectorAll("[data-placeholder]")).toHaveLength(0);
    await waitFor(() => expect(view.container.querySelectorAll("[data-placeholder]")).toHaveLength(6));
  });

  it("says why the list could not be read, and reads it again on Try again", async () => {
    repos.templates.list.mockRejectedValueOnce(new Error("database locked"));
    await show();
    expect(await screen.findByText("The templates could not be loaded: database locked", {}, { timeout: 15_000 })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", { name: "Salaries" }, { timeout: 15_000 })).toBeTruthy();
    expect(screen.queryByText(/could not be loaded/)).toBeNull();
  });
});
