// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Field } from "@/app/model/template";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { DateFormatBuilder } from "./DateFormatBuilder";
import { createEditorStore } from "./editorStore";

afterEach(cleanup);

async function setUp(field: Field) {
  let clock = 0;
  const store = createEditorStore({ now: () => clock });
  store.getState().load(sampleTemplate({ fields: [field] }));
  function Connected() {
    const current = store((state) => state.template?.fields[0])!;
    return (
      <DateFormatBuilder
        field={current}
        patch={(changes, mergeName) => store.getState().updateField(current.id, changes, true, mergeName ? `${current.id}:${mergeName}` : undefined)}
        id={(name) => `prop-${current.id}-${name}`}
      />
    );
  }
  await renderWithI18n(<Connected />);
  const input = document.getElementById(`prop-${field.id}-date-pattern`) as HTMLInputElement;
  const type = (text: string) => {
    clock += 200;
    fireEvent.change(input, { target: { value: text } });
  };
  const stored = () => store.getState().template!.fields[0]!;
  return { store, input, type, stored };
}

const date = (pattern: string, extra: Partial<Field> = {}) => newField("date", { id: "d", patch: { date: { pattern }, ...extra } });

describe("DateFormatBuilder", () => {
  it("typing is one undo step, buttons and presets are one each, and the input follows undo", async () => {
    const { store, input, type, stored } = await setUp(date("DD/MM/YYYY"));
    type("DD/MM/YYY");
    type("DD/MM/YY");
    type("DD-MM-YY");
    expect(stored().date?.pattern).toBe("DD-MM-YY");
    expect(store.getState().past).toHaveLength(1);
    fireEvent.click(document.querySelector('[data-date-separator="."]')!);
    fireEvent.click(document.querySelector('[data-date-preset="YYYY-MM-DD"]')!);
    expect(store.getState().past).toHaveLength(3);
    act(() => store.getState().undo());
    expect(input.value).toBe("DD-MM-YY.");
    act(() => store.getState().undo());
    act(() => store.getState().undo());
    expect(input.value).toBe("DD/MM/YYYY");
  });

  it("an unknown run shows its message while the stored pattern still previews under its note", async () => {
    const { type, stored } = await setUp(date("DD/MM/YYYY"));
    type("DD/MM/YYYX");
    expect(screen.getByText("“YYY” isn’t part of a date. Use D, DD, M, MM, MMM, MMMM, YY or YYYY.")).toBeTruthy();
    expect(stored().date?.pattern).toBe("DD/MM/YYYY");
    expect(document.querySelector("[data-date-still-prints]")).not.toBeNull();
    expect(document.querySelector('[data-date-sample="latin"]')?.textContent).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(document.querySelector('[data-date-sample="arabic"]')?.textContent).toMatch(/^[٠-٩]{2}\/[٠-٩]{2}\/[٠-٩]{4}$/);
  });

  it("a part inserted before the input had the focus goes at the end; afterwards at the caret", async () => {
    const { input, type, stored } = await setUp(date("DD/MM/YYYY"));
    type("DD/MM/");
    fireEvent.click(document.querySelector('[data-date-part="YYYY"]')!);
    expect(stored().date?.pattern).toBe("DD/MM/YYYY");
    expect(input.selectionStart).toBe(10);
    fireEvent.focus(input);
    input.setSelectionRange(0, 2);
    fireEvent.click(document.querySelector('[data-date-part="D"]')!);
    expect(stored().date?.pattern).toBe("D/MM/YYYY");
    expect(input.selectionStart).toBe(1);
  });

  it("the stored preset chosen again on a legacy date writes it and removes the note", async () => {
    const { store, stored } = await setUp(date("D MMM YYYY", { date: { pattern: "D MMM YYYY", legacy: true } }));
    expect(document.querySelector("[data-date-legacy-note]")).not.toBeNull();
    fireEvent.click(document.querySelector('[data-date-preset="D MMM YYYY"]')!);
    expect(stored().date).toEqual({ pattern: "D MMM YYYY" });
    expect(store.getState().past).toHaveLength(1);
    expect(document.querySelector("[data-date-legacy-note]")).toBeNull();
  });

  it("boxes: refuses D, counts the boxes, sizes the zone and switches back", async () => {
    const { type, stored } = await setUp(date("D MMMM YYYY"));
    fireEvent.click(screen.getByRole("switch"));
    expect(stored()).toMatchObject({ type: "date_boxes", boxes: { format: "DD MM YYYY", count: 10, boxW: 5, gap: 1 } });
    expect(stored().zones[0]?.w).toBe(59);
    type("D/MM/YYYY");
    expect(screen.getByText("“D” can’t go in boxes: each box holds one digit. Use DD, MM, YY or YYYY.")).toBeTruthy();
    type("DD/MM/YYYY");
    expect(document.querySelector("[data-box-count]")?.textContent).toBe("8 boxes");
    const slots = Array.from(document.querySelectorAll('[data-boxes-preview="latin"] [data-slot-x-mm]')).map((slot) => Number(slot.getAttribute("data-slot-x-mm")));
    expect(slots).toEqual([0, 6, 12, 18, 24, 30, 36, 42, 48, 54]);
    fireEvent.change(document.getElementById("prop-d-boxes-w")!, { target: { value: "6" } });
    expect(stored().zones[0]?.w).toBe(69);
    fireEvent.click(screen.getByRole("switch"));
    expect(stored()).toMatchObject({ type: "date", date: { pattern: "DD/MM/YYYY" } });
    expect(stored().boxes).toBeUndefined();
  });
});
