// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newField } from "@/app/model/fields";
import { templateFieldLanguage } from "@/app/model/language";
import type { Field, Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { uiSettingsStore } from "@/app/prefs";
import { defaultUiSettings } from "@/app/prefs/uiSettings";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { editorStore } from "./editorStore";
import { fieldPanelSectionsStore } from "./fieldPanelSections";
import { PictureFileError } from "@/app/images";
import type { ImageCropDialogProps } from "./ImageCropDialog";
import type { FieldImageServices } from "./ImageEditor";
import { PropertiesPanel } from "./PropertiesPanel";
import { computeEditorWarnings } from "./warnings";

function Panel({ services }: { services?: FieldImageServices }) {
  const template = editorStore((s) => s.template)!;
  return <PropertiesPanel template={template} renders={new Map()} warnings={computeEditorWarnings(template, null)} services={services} />;
}

let clock = 1_000_000;
/** The store's merge clock is the page's clock. */
const tick = (ms: number) => {
  clock += ms;
  vi.setSystemTime(clock);
};

async function open(fields: Field[], select: string, changes: Partial<Template> = {}, services?: FieldImageServices) {
  editorStore.getState().load(sampleTemplate({ fields, ...changes }));
  editorStore.getState().selectField(select);
  return renderWithI18n(<Panel services={services} />);
}

const field = (id: string) => editorStore.getState().template!.fields.find((f) => f.id === id)!;
const past = () => editorStore.getState().past.length;
const input = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, text: string) => fireEvent.change(input(id), { target: { value: text } });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  tick(0);
  fieldPanelSectionsStore.setState({ open: { what: true, position: true, style: true, advanced: true } });
  uiSettingsStore.setState({ wordsStyleEn: defaultUiSettings.wordsStyleEn, wordsStyleAr: defaultUiSettings.wordsStyleAr });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("writing through the store", () => {
  it("merges a formula typed key by key into one undo step; a source kind switch starts another", async () => {
    await open([newField("text", { id: "t", lang: "en" })], "t");
    fireEvent.change(input("prop-t-source"), { target: { value: "formula" } });
    expect(field("t").source).toEqual({ kind: "formula", expr: "" });
    for (const text of ["{", "{n", "{n}"]) {
      tick(400);
      type("prop-t-expr", text);
    }
    expect(field("t").source).toEqual({ kind: "formula", expr: "{n}" });
    // The kind switch, then the typing.
    expect(past()).toBe(2);

    tick(400);
    fireEvent.change(input("prop-t-source"), { target: { value: "fixed" } });
    tick(400);
    type("prop-t-fixed", "X");
    expect(past()).toBe(4);
    act(() => editorStore.getState().undo());
    act(() => editorStore.getState().undo());
    // Text controls follow undo.
    expect(input("prop-t-expr").value).toBe("{n}");
    act(() => editorStore.getState().undo());
    expect(input("prop-t-expr").value).toBe("");
  });

  it("typing more than a second after the last key starts a new step", async () => {
    await open([newField("text", { id: "t", lang: "en" })], "t");
    type("prop-t-prefix", "N");
    tick(1500);
    type("prop-t-prefix", "No");
    expect(past()).toBe(2);
  });

  it("refuses decimals 4 and keeps the stored value; the text comes back when the field is left", async () => {
    await open([newField("amount_number", { id: "a" })], "a");
    type("prop-a-decimals", "4");
    expect(field("a").number?.decimals).toBe(2);
    expect(input("prop-a-decimals").getAttribute("aria-invalid")).toBe("true");
    fireEvent.blur(input("prop-a-decimals"));
    expect(field("a").number?.decimals).toBe(2);
    expect(input("prop-a-decimals").value).toBe("2");
    expect(past()).toBe(0);
    type("prop-a-decimals", "3");
    expect(field("a").number?.decimals).toBe(3);
  });

  it("rebuilds the panel for another field, so a refused half-typed value never reaches it", async () => {
    await open([newField("amount_number", { id: "a" }), newField("amount_number", { id: "b", patch: { number: { decimals: 0, grouping: true, separators: "auto" } } })], "a");
    type("prop-a-decimals", "9");
    act(() => editorStore.getState().selectField("b"));
    expect(input("prop-b-decimals").value).toBe("0");
    expect(input("prop-b-decimals").getAttribute("aria-invalid")).toBeNull();
  });
});

describe("language and alignment", () => {
  it("shows 'As template' for a payee of an all-Arabic template; English makes the template custom and the hint says so", async () => {
    const fields = [newField("payee", { id: "p", lang: "ar" }), newField("amount_words", { id: "w", lang: "ar" })];
    await open(fields, "p");
    const group = screen.getByRole("radiogroup", { name: "Language" });
    expect(within(group).getByRole("radio", { name: "As template" }).getAttribute("aria-checked")).toBe("true");
    expect((within(group).getByRole("radio", { name: "العربية" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("The template prints every field in Arabic.")).toBeTruthy();

    fireEvent.click(within(group).getByRole("radio", { name: "English" }));
    expect(field("p").lang).toBe("en");
    expect(field("p").font.family).toBe("Noto Sans");
    expect(templateFieldLanguage(editorStore.getState().template!.fields)).toBe("custom");
    expect(within(group).getByRole("radio", { name: "English" }).getAttribute("aria-checked")).toBe("true");
    expect((within(group).getByRole("radio", { name: "As template" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Custom template: each field has its own language.")).toBeTruthy();
  });

  it("'Follow language' on a centred left-to-right field stores 'start' and says so", async () => {
    await open([newField("text", { id: "t", lang: "en", patch: { align: "center", dir: "ltr" } })], "t");
    fireEvent.click(screen.getByRole("radio", { name: "Follow language" }));
    expect(field("t").align).toBe("start");
    expect(screen.getByText("Follows the language: right in Arabic, left in English.")).toBeTruthy();
  });
});

describe("lines", () => {
  it("lines 3 on a one-zone amount in words adds two zones 2 mm apart above the bottom, wraps, one undo step each", async () => {
    const words = newField("amount_words", { id: "w", lang: "en", zones: [{ x: 30, y: 60, w: 110, h: 7 }] });
    // Wrapping off, so switching it on is a step of its own.
    await open([{ ...words, fit: { ...words.fit, wrapZones: false } }], "w", { heightMm: 80 });
    fireEvent.click(screen.getByRole("radio", { name: "3" }));
    const zones = field("w").zones;
    expect(zones).toEqual([
      { x: 30, y: 60, w: 110, h: 7 },
      { x: 30, y: 69, w: 110, h: 7 },
      // 78 would reach past the 80 mm cheque: kept at 80 - 7.
      { x: 30, y: 73, w: 110, h: 7 },
    ]);
    expect(field("w").fit.wrapZones).toBe(true);
    expect(past()).toBe(3);
    act(() => editorStore.getState().undo());
    expect(field("w").fit.wrapZones).toBe(false);
    expect(field("w").zones).toHaveLength(3);
    act(() => editorStore.getState().undo());
    expect(field("w").zones).toHaveLength(2);

    fireEvent.click(screen.getByRole("radio", { name: "1" }));
    expect(field("w").zones).toHaveLength(1);
  });

  it("moving line B's start keeps its end; a start past the end leaves it 5 mm wide", async () => {
    const words = newField("amount_words", { id: "w", lang: "en", zones: [{ x: 30, y: 40, w: 110, h: 7 }, { x: 20, y: 50, w: 100, h: 7 }] });
    await open([words], "w");
    type("prop-w-line-1-start", "40");
    expect(field("w").zones[1]).toEqual({ x: 40, y: 50, w: 80, h: 7 });
    type("prop-w-line-1-start", "130");
    expect(field("w").zones[1]).toEqual({ x: 130, y: 50, w: 5, h: 7 });
    type("prop-w-line-1-end", "160");
    expect(field("w").zones[1]).toEqual({ x: 130, y: 50, w: 30, h: 7 });
    // Typing into one line's start is one step.
    expect(past()).toBe(2);
  });
});

describe("amount in words style", () => {
  it("turning the default off and changing 'only' stores the whole style, which later Settings changes do not reach", async () => {
    await open([newField("amount_words", { id: "w", lang: "en" })], "w");
    fireEvent.click(screen.getByRole("switch", { name: "Use the default from Settings" }));
    expect(field("w").words?.style).toEqual(defaultUiSettings.wordsStyleEn);
    fireEvent.click(screen.getByRole("switch", { name: "Add “only”" }));
    expect(field("w").words).toEqual({ currency: null, style: { ...defaultUiSettings.wordsStyleEn, only: false } });

    act(() => uiSettingsStore.setState({ wordsStyleEn: { ...defaultUiSettings.wordsStyleEn, fraction: "numeric", only: true } }));
    expect(field("w").words?.style).toEqual({ ...defaultUiSettings.wordsStyleEn, only: false });
    expect((screen.getByRole("switch", { name: "Add “only”" }) as HTMLElement).getAttribute("aria-checked")).toBe("false");
    expect(screen.getByRole("radio", { name: "In digits" }).getAttribute("aria-checked")).toBe("true");
  });

  it("a change while following Settings writes the whole shown style at once", async () => {
    uiSettingsStore.setState({ wordsStyleAr: { ...defaultUiSettings.wordsStyleAr, qualifier: true } });
    await open([newField("amount_words", { id: "w", lang: "ar" })], "w");
    fireEvent.click(screen.getByRole("radio", { name: "50/100" }));
    expect(field("w").words?.style).toEqual({ ...defaultUiSettings.wordsStyleAr, qualifier: true, fraction: "numeric" });
    // English-only switches are not offered for Arabic words.
    expect(screen.queryByRole("switch", { name: "Title Case" })).toBeNull();
  });
});

describe("pictures", () => {
  function fakeServices() {
    const stored: { kind: string; ext: string }[] = [];
    const opened: string[] = [];
    const CropDialog = ({ open, src, onDone }: ImageCropDialogProps) => {
      if (!open) return null;
      opened.push(src ?? "");
      return (
        <button type="button" onClick={() => onDone({ bytes: new Uint8Array([1]), crop: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 }, shape: "circle" })}>
          fake crop
        </button>
      );
    };
    const services: FieldImageServices = {
      addAsset: async (input) => {
        stored.push({ kind: input.kind, ext: input.ext });
        return { id: `asset-${stored.length}` };
      },
      assetUrl: async (id) => `url:${id}`,
      readPicture: async () => ({ bytes: new Uint8Array([0x89]), ext: "png", width: 10, height: 10 }),
      CropDialog,
    };
    return { services, stored, opened };
  }

  it("a signature cropped twice starts each crop from the uncropped picture", async () => {
    const { services, stored, opened } = fakeServices();
    const signature = newField("image", { id: "s", label: { en: "Signature", ar: "توقيع" } });
    const image = { ...signature.image!, assetId: "orig", sourceAssetId: "orig" };
    await open([{ ...signature, image }], "s", {}, services);

    for (const round of [1, 2]) {
      const crop = await screen.findByRole("button", { name: "Crop" });
      await vi.waitFor(() => expect((crop as HTMLButtonElement).disabled).toBe(false));
      fireEvent.click(crop);
      fireEvent.click(screen.getByRole("button", { name: "fake crop" }));
      await vi.waitFor(() => expect(field("s").image?.assetId).toBe(`asset-${round}`));
      expect(field("s").image).toMatchObject({ sourceAssetId: "orig", cropShape: "circle", crop: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 } });
    }
    expect(opened).toEqual(["url:orig", "url:orig"]);
    expect(stored).toEqual([
      { kind: "signature", ext: "png" },
      { kind: "signature", ext: "png" },
    ]);
  });

  it("a chosen picture is stored under the kind its labels call for and becomes the field's source; a refused one stores nothing", async () => {
    const { services, stored } = fakeServices();
    await open([newField("image", { id: "i", label: { en: "Company stamp", ar: "ختم" } })], "i", {}, services);
    const file = new File([new Uint8Array([1])], "stamp.png", { type: "image/png" });
    const picker = document.querySelector<HTMLInputElement>('[data-field-panel="i"] input[type="file"]')!;
    fireEvent.change(picker, { target: { files: [file] } });
    await vi.waitFor(() => expect(field("i").image?.assetId).toBe("asset-1"));
    expect(field("i").image).toMatchObject({ sourceAssetId: "asset-1", crop: null, cropShape: null });
    expect(stored).toEqual([{ kind: "stamp", ext: "png" }]);

    services.readPicture = async () => {
      throw new PictureFileError("type");
    };
    fireEvent.change(picker, { target: { files: [file] } });
    expect(await screen.findByText("Only PNG and JPEG pictures can be used. Nothing was stored.")).toBeTruthy();
    expect(stored).toHaveLength(1);
    expect(field("i").image?.assetId).toBe("asset-1");
  });
});

describe("sections", () => {
  it("keeps a section's state across fields, and opens 'what' from outside after the user closed it", async () => {
    fieldPanelSectionsStore.setState({ open: {} });
    await open([newField("date", { id: "d" }), newField("line", { id: "l" })], "d");
    const what = () => document.querySelector('[data-panel-section="what"] button[aria-expanded]')!;
    const position = () => document.querySelector('[data-panel-section="position"] button[aria-expanded]')!;
    expect(what().getAttribute("aria-expanded")).toBe("true");
    expect(position().getAttribute("aria-expanded")).toBe("false");
    expect(document.querySelector('[data-panel-section="style"]')).not.toBeNull();

    fireEvent.click(what());
    act(() => editorStore.getState().selectField("l"));
    // A line has no text style, and its position opens until the user says otherwise.
    expect(document.querySelector('[data-panel-section="style"]')).toBeNull();
    expect(position().getAttribute("aria-expanded")).toBe("true");
    expect(what().getAttribute("aria-expanded")).toBe("false");
    expect(screen.getByText("1 · What prints")).toBeTruthy();
    expect(screen.getByText("3 · Advanced")).toBeTruthy();

    act(() => fieldPanelSectionsStore.getState().setOpen("what", true));
    expect(what().getAttribute("aria-expanded")).toBe("true");
  });

  it("shows a note for several fields and the header's badges and warnings for one", async () => {
    const off = newField("text", { id: "t", lang: "en", zones: [{ x: 170, y: 70, w: 40, h: 7 }], patch: { locked: true } });
    await open([off, newField("payee", { id: "p" })], "t");
    expect(screen.getByText("Locked")).toBeTruthy();
    expect(screen.getByText("This field overlaps a keep-clear area.")).toBeTruthy();
    expect(screen.getByText("This field goes past the edge of the cheque.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Delete" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => editorStore.getState().selectFields(["t", "p"]));
    expect(screen.getByText("2 fields selected. Use the toolbar to align, duplicate or delete them.")).toBeTruthy();
  });
});
