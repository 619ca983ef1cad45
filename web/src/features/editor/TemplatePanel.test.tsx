// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { readPictureFile } from "@/app/images";
import { newField } from "@/app/model/fields";
import { fieldOfEveryType, sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Template } from "@/app/model/template";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { createEditorStore, type EditorStore } from "./editorStore";
import { TemplatePanel, type TemplatePanelServices } from "./TemplatePanel";
import { tileInitials } from "./templatePanelModel";

afterEach(cleanup);

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
const GIF = new TextEncoder().encode("GIF89a\x01\x00\x01\x00");
// jsdom's files cannot read their bytes back; the page's can.
const fileOf = (bytes: Uint8Array, name: string, type = "") => Object.assign(new File([bytes.slice()], name, { type }), { arrayBuffer: async () => bytes.slice().buffer });

function setUp(template: Template = sampleTemplate()) {
  let clock = 0;
  const store = createEditorStore({ now: () => clock });
  store.getState().load(template);
  const stored: { kind: string; ext: string; wPx: number | null | undefined; hPx: number | null | undefined }[] = [];
  const services: TemplatePanelServices = {
    addAsset: async (input) => {
      stored.push({ kind: input.kind, ext: input.ext, wPx: input.wPx, hPx: input.hPx });
      return { id: `asset-${stored.length}` };
    },
    assetUrl: async () => null,
    readPicture: (file) => readPictureFile(file, async () => ({ width: 300, height: 120 })),
  };
  const tick = (ms: number) => (clock += ms);
  return { store, services, stored, tick };
}

async function renderPanel(store: EditorStore, services: TemplatePanelServices) {
  function Connected() {
    const template = store((state) => state.template)!;
    return <TemplatePanel template={template} store={store} services={services} />;
  }
  return renderWithI18n(<Connected />);
}

const input = (id: string) => document.getElementById(id) as HTMLInputElement;

describe("tile letters", () => {
  it.each([
    [" ab ", "ab"],
    ["   ", null],
    ["", null],
    ["abcdefgh", "abcde"],
    ["ab   cdef", "ab"],
  ])("%j stores %j", (typed, expected) => {
    expect(tileInitials(typed)).toBe(expected);
  });

  it("are stored trimmed while the typed text stays, and blank shows the bank's own letters", async () => {
    const { store, services } = setUp(sampleTemplate({ bankName: "National Bank of Egypt", bankInitials: "X" }));
    await renderPanel(store, services);
    fireEvent.change(input("tpl-initials"), { target: { value: " ab " } });
    expect(store.getState().template?.bankInitials).toBe("ab");
    expect(input("tpl-initials").value).toBe(" ab ");
    fireEvent.change(input("tpl-initials"), { target: { value: "  " } });
    expect(store.getState().template?.bankInitials).toBeNull();
  });
});

describe("TemplatePanel", () => {
  it("a cleared name shows the error, keeps the stored name, and leaving puts it back; undo reaches the input", async () => {
    const { store, services } = setUp();
    await renderPanel(store, services);
    const name = input("tpl-name");
    fireEvent.change(name, { target: { value: "Cairo book" } });
    expect(store.getState().template?.name).toBe("Cairo book");
    fireEvent.change(name, { target: { value: "  " } });
    expect(screen.getByText("A template needs a name.")).toBeTruthy();
    expect(store.getState().template?.name).toBe("Cairo book");
    fireEvent.blur(name);
    expect(name.value).toBe("Cairo book");
    act(() => store.getState().undo());
    expect(name.value).toBe(sampleTemplate().name);
  });

  it("refuses a width under 50 mm and a height under 30 mm, and shows the stored size again on leaving", async () => {
    const { store, services } = setUp(sampleTemplate({ widthMm: 175, heightMm: 80 }));
    await renderPanel(store, services);
    for (const [id, typed, key, stored] of [["tpl-w", "40", "widthMm", 175], ["tpl-h", "29.5", "heightMm", 80]] as const) {
      fireEvent.change(input(id), { target: { value: typed } });
      expect(input(id).getAttribute("aria-invalid")).toBe("true");
      fireEvent.blur(input(id));
      expect(store.getState().template?.[key]).toBe(stored);
      expect(input(id).value).toBe(String(stored));
    }
    fireEvent.change(input("tpl-w"), { target: { value: "180.5" } });
    expect(store.getState().template?.widthMm).toBe(180.5);
  });

  it("Custom, then All Arabic, moves every text field to Arabic in one undo step and lists no image, line or crossing", async () => {
    const { store, services } = setUp(sampleTemplate({ fields: fieldOfEveryType().map((field) => ({ ...field, lang: "en" as const })) }));
    await renderPanel(store, services);
    const group = document.querySelector("[data-field-languages]") as HTMLElement;
    fireEvent.click(within(group).getByRole("radio", { name: "Custom" }));
    const listed = Array.from(document.querySelectorAll("[data-field-language]")).map((row) => row.getAttribute("data-field-language"));
    const types = listed.map((id) => store.getState().template?.fields.find((field) => field.id === id)?.type);
    expect(types).not.toContain("image");
    expect(types).not.toContain("line");
    expect(types).not.toContain("crossing");
    expect(listed).toHaveLength(7);
    const before = store.getState().past.length;
    fireEvent.click(within(group).getByRole("radio", { name: "All Arabic" }));
    const state = store.getState();
    expect(state.past.length).toBe(before + 1);
    expect(state.template?.fields.filter((field) => !["image", "line", "crossing"].includes(field.type)).every((field) => field.lang === "ar")).toBe(true);
    expect(document.querySelector("[data-field-language-list]")).toBeNull();
  });

  it("stores a bank picture by its bytes in one step, and refuses a GIF named .png with nothing stored", async () => {
    const { store, services, stored } = setUp();
    await renderPanel(store, services);
    const file = document.querySelector("[data-drop-zone] input[type=file]") as HTMLInputElement;
    fireEvent.change(file, { target: { files: [fileOf(GIF, "tile.png", "image/png")] } });
    expect((await screen.findByRole("alert")).textContent).toMatch(/Only PNG and JPEG pictures/);
    expect(stored).toEqual([]);
    expect(store.getState().template?.userImageAssetId).toBeNull();

    const before = store.getState().past.length;
    fireEvent.change(file, { target: { files: [fileOf(PNG, "logo.jpeg.exe")] } });
    await screen.findByRole("button", { name: "Crop" });
    expect(stored).toEqual([{ kind: "user_bank_image", ext: "png", wPx: 300, hPx: 120 }]);
    expect(store.getState().template).toMatchObject({ userImageAssetId: "asset-1", userImageSourceAssetId: "asset-1", userImageCrop: null });
    expect(store.getState().past.length).toBe(before + 1);
    fireEvent.click(screen.getByRole("button", { name: "Remove image" }));
    expect(store.getState().template).toMatchObject({ userImageAssetId: null, userImageSourceAssetId: null, userImageCrop: null });
  });

  it("keep-clear areas: add, edit with a minimum of 0.5 mm, remove", async () => {
    const { store, services } = setUp(sampleTemplate({ keepClear: [] }));
    await renderPanel(store, services);
    fireEvent.click(screen.getByRole("button", { name: "Add keep-clear area" }));
    expect(store.getState().template?.keepClear).toEqual([{ x: 0, y: 0, w: 30, h: 10 }]);
    fireEvent.change(input("kc-w0"), { target: { value: "0.4" } });
    expect(store.getState().template?.keepClear[0]?.w).toBe(30);
    fireEvent.change(input("kc-x0"), { target: { value: "12" } });
    expect(store.getState().template?.keepClear[0]?.x).toBe(12);
    fireEvent.click(screen.getByRole("button", { name: "Remove area" }));
    expect(store.getState().template?.keepClear).toEqual([]);
  });

  it("the field list's link selects the field's first zone", async () => {
    const template = sampleTemplate({ fields: [newField("payee", { id: "p", lang: "en" }), newField("date", { id: "d", lang: "ar" })] });
    const { store, services } = setUp(template);
    await renderPanel(store, services);
    fireEvent.click(screen.getByRole("button", { name: "Date" }));
    expect(store.getState().selection).toEqual([{ fieldId: "d", zoneIndex: 0 }]);
  });
});
