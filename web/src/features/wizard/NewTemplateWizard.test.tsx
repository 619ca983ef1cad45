// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation, useNavigationType } from "react-router-dom";
import { afterEach, describe, expect, it } from "vitest";
import { readPictureFile } from "@/app/images";
import type { Template } from "@/app/model/template";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { WizardScreen } from "./NewTemplateWizard";
import type { WizardServices } from "./useNewTemplateWizard";

afterEach(cleanup);

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
const GIF = new TextEncoder().encode("GIF89a\x01\x00\x01\x00");
// jsdom's files cannot read their bytes back; the page's can.
const fileOf = (bytes: Uint8Array, name: string, type = "") => Object.assign(new File([bytes.slice()], name, { type }), { arrayBuffer: async () => bytes.slice().buffer });

function setUp() {
  const assets = new Map<string, { kind: string; ext: string }>();
  const state = { failSave: true, saved: [] as Template[], revoked: [] as string[] };
  let next = 0;
  const services: WizardServices = {
    loadRaster: async () => {
      throw new Error("no pictures here");
    },
    createExtractor: () => ({ detect: async () => null, warp: async () => ({ width: 1, height: 1, data: new Uint8ClampedArray(4) }), dispose: () => undefined }),
    readPicture: (file) => readPictureFile(file, async () => ({ width: 64, height: 64 })),
    encodeJpeg: async () => new Uint8Array([0xff, 0xd8, 0xff]),
    addAsset: async (input) => {
      const id = `asset-${++next}`;
      assets.set(id, { kind: input.kind, ext: input.ext });
      return { id };
    },
    removeAsset: async (id) => {
      assets.delete(id);
    },
    saveTemplate: async (template) => {
      if (state.failSave) throw new Error("database is locked");
      state.saved.push(template);
      return template;
    },
    clock: { newId: () => "tpl-1", nowIso: () => "2026-12-14T19:00:00.000Z" },
    objectUrls: { create: () => `blob:own-${next}`, revoke: (url) => void state.revoked.push(url) },
  };
  return { services, assets, state };
}

function Where() {
  const location = useLocation();
  return <p data-testid="where">{`${useNavigationType()} ${location.pathname}`}</p>;
}

async function renderWizard(services: WizardServices) {
  return renderWithI18n(
    <ToastProvider closeLabel="Close">
      <MemoryRouter initialEntries={["/", "/templates/new"]} initialIndex={1} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        <Routes>
          <Route path="/templates/new" element={<WizardScreen services={services} />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </ToastProvider>,
  );
}

const ownImageInput = () => document.querySelector<HTMLInputElement>("[data-own-bank-image] input[type=file]")!;

describe("NewTemplateWizard", () => {
  it("refuses an own bank image whose bytes are no PNG or JPEG, whatever its name", async () => {
    const { services } = setUp();
    await renderWizard(services);
    fireEvent.click(document.querySelector('[data-bank="nbe"]')!);
    await act(async () => fireEvent.change(ownImageInput(), { target: { files: [fileOf(GIF, "logo.png", "image/png")] } }));
    expect(await screen.findByText("Only PNG and JPEG pictures can be used. Nothing was stored.")).toBeTruthy();
    expect(document.querySelector("[data-remove-own-image]")).toBeNull();
  });

  it("offers the later steps by the stepper once a bank is chosen, and Fields leads to the size", async () => {
    const { services } = setUp();
    await renderWizard(services);
    const stepButtons = () => [...document.querySelectorAll("[data-tour=wizard-steps] button")].map((button) => button.closest("[data-step]")!.getAttribute("data-step"));
    expect(stepButtons()).toEqual([]);
    fireEvent.click(document.querySelector('[data-bank="nbe"]')!);
    expect(stepButtons()).toEqual(["corners", "size", "fields"]);
    fireEvent.click(screen.getByRole("button", { name: "4. Fields" }));
    await waitFor(() => expect(document.querySelector("[data-new-template-wizard]")?.getAttribute("data-step")).toBe("3"));
    expect(stepButtons()).toEqual(["cheque", "corners"]);
    fireEvent.click(screen.getByRole("button", { name: "2. Corners" }));
    // Without a picture the corners are the picture step.
    await waitFor(() => expect(document.querySelector("[data-new-template-wizard]")?.getAttribute("data-step")).toBe("1"));
  });

  it("removes the stored own image when the save fails, keeps the error until closed, and creates on a retry", async () => {
    const { services, assets, state } = setUp();
    const view = await renderWizard(services);
    fireEvent.click(document.querySelector('[data-bank="nbe"]')!);
    await act(async () => fireEvent.change(ownImageInput(), { target: { files: [fileOf(PNG, "logo", "")] } }));
    await waitFor(() => expect(document.querySelector("[data-remove-own-image]")).not.toBeNull());
    fireEvent.click(document.querySelector("[data-wizard-next]")!);
    fireEvent.click(await screen.findByText("Start without a scan"));
    await waitFor(() => expect(document.querySelector("[data-new-template-wizard]")?.getAttribute("data-step")).toBe("3"));
    expect((document.querySelector("#wizard-name") as HTMLInputElement).value).toBe("National Bank of Egypt — Current account");

    await act(async () => fireEvent.click(document.querySelector("[data-wizard-create]")!));
    const toast = await screen.findByText("The template could not be created");
    expect(toast.closest("[data-toast]")?.textContent).toContain("database is locked");
    expect(assets.size).toBe(0);
    // The toast is not timed: it has no countdown bar.
    expect(toast.closest("[data-toast]")?.querySelector("[data-toast-bar]")).toBeNull();

    state.failSave = false;
    await act(async () => fireEvent.click(document.querySelector("[data-wizard-create]")!));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("REPLACE /templates/tpl-1"));
    expect(state.saved[0]).toMatchObject({ bankName: "National Bank of Egypt", widthMm: 175, heightMm: 82, backgroundAssetId: null, userImageAssetId: "asset-2" });
    expect([...assets.values()]).toEqual([{ kind: "user_bank_image", ext: "png" }]);
    // Leaving releases the own image's address.
    expect(state.revoked).toEqual(["blob:own-0"]);
    view.unmount();
  });
});
