// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { comboboxEntries } from "./choices";
import { ColorInput } from "./ColorInput";
import { arabicIndicSample, DigitStylePicker } from "./DigitStylePicker";
import { DropZone } from "./DropZone";
import { NumberInput, type NumberInputProps } from "./NumberInput";
import { RotationDial } from "./RotationDial";
import { normaliseAngle } from "./rotation";
import { SelectMenu } from "./SelectMenu";
import { renderWithI18n } from "./testing/renderWithI18n";

afterEach(cleanup);

/** A field whose parent keeps every reported value, as the screens do. */
function numberField(initial: number | null, props: Omit<NumberInputProps, "value" | "onChange"> = {}) {
  const reports: Array<number | null> = [];
  function Parent() {
    const [value, setValue] = useState(initial);
    return (
      <NumberInput
        {...props}
        ariaLabel="offset"
        value={value}
        onChange={(next) => {
          reports.push(next);
          setValue(next);
        }}
      />
    );
  }
  render(<Parent />);
  const input = screen.getByLabelText("offset") as HTMLInputElement;
  return {
    input,
    reports,
    type: (text: string) => fireEvent.change(input, { target: { value: text } }),
    key: (key: string, shiftKey = false) => fireEvent.keyDown(input, { key, shiftKey }),
    leave: () => fireEvent.blur(input),
  };
}

describe("NumberInput", () => {
  const offset = { min: -50, max: 50, precision: 1 };

  it("reads Arabic-Indic digits with the Arabic decimal separator", () => {
    const field = numberField(null, offset);
    field.type("٥٫٢");
    expect(field.reports).toEqual([5.2]);
    expect(field.input.value).toBe("٥٫٢");
  });

  it("reports 80 while typing and the clamped 50 on leaving", () => {
    const field = numberField(0, offset);
    field.type("80");
    expect(field.reports).toEqual([80]);
    expect(field.input.value).toBe("80");
    field.leave();
    expect(field.reports).toEqual([80, 50]);
    expect(field.input.value).toBe("50.0");
  });

  it("steps from the typed 49.95 up to the maximum", () => {
    const field = numberField(0, offset);
    field.type("49.95");
    field.key("ArrowUp");
    expect(field.reports.at(-1)).toBe(50);
    expect(field.input.value).toBe("50.0");
  });

  it("keeps letters as typed, reports nothing, and shows the value again on leaving", () => {
    const field = numberField(7, offset);
    field.type("12ab");
    expect(field.reports).toEqual([]);
    expect(field.input.value).toBe("12ab");
    field.leave();
    expect(field.input.value).toBe("7.0");
    expect(field.reports).toEqual([]);
  });

  it.each([
    [1, 1.1],
    [1.25, 1.35],
    [0.3, 0.4],
  ])("without precision, step 0.1 takes %d up to %d", (start, expected) => {
    const field = numberField(start, { step: 0.1 });
    field.key("ArrowUp");
    expect(field.reports).toEqual([expected]);
    expect(field.input.value).toBe(String(expected));
  });

  it("reads a decimal comma as the point, never as a thousands separator", () => {
    const field = numberField(0, offset);
    field.type("1,5");
    expect(field.reports).toEqual([1.5]);
    field.type("1,25,0");
    field.leave();
    expect(field.reports).toEqual([1.5]);
    expect(field.input.value).toBe("1.5");
  });

  it("rounds a commit on the decimal text, halves up, and turns −0 into 0", () => {
    const field = numberField(3, { precision: 2 });
    field.type("1.005");
    field.key("Enter");
    expect(field.reports.at(-1)).toBe(1.01);
    expect(field.input.value).toBe("1.01");
    field.type("-0.001");
    field.leave();
    expect(Object.is(field.reports.at(-1), 0)).toBe(true);
    expect(field.input.value).toBe("0.00");
  });

  it("keeps the text being typed when the parent echoes the reported value, and takes any other", () => {
    const reports: number[] = [];
    let setOutside!: (value: number) => void;
    function Parent() {
      const [value, setValue] = useState<number | null>(2);
      setOutside = setValue;
      return <NumberInput ariaLabel="scale" value={value} onChange={(next) => (next !== null ? (reports.push(next), setValue(next)) : undefined)} />;
    }
    render(<Parent />);
    const input = screen.getByLabelText("scale") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "3." } });
    expect(input.value).toBe("3.");
    act(() => setOutside(9));
    expect(input.value).toBe("9");
  });

  it("empties to null", () => {
    const field = numberField(4);
    field.type("");
    expect(field.reports).toEqual([null]);
  });
});

describe("RotationDial", () => {
  it.each([
    [365, 0.5, 5],
    [359.8, 0.5, 0],
    [-0.2, 0.5, 0],
    [-90, 0.5, 270],
    [12.3, 0.5, 12.5],
    [720.26, 0.01, 0.26],
  ])("normalises %d with step %d to %d", (angle, step, expected) => {
    expect(Object.is(normaliseAngle(angle, step), expected)).toBe(true);
  });

  function dial(initial: number) {
    const reports: number[] = [];
    function Parent() {
      const [value, setValue] = useState(initial);
      return <RotationDial label="Rotation" value={value} onChange={(next) => (reports.push(next), setValue(next))} />;
    }
    render(<Parent />);
    return { reports, field: screen.getByLabelText("Rotation", { selector: "input" }) as HTMLInputElement, slider: screen.getByRole("slider") };
  }

  it("reports a typed 365 as 5 and shows it once the field is left", () => {
    const { reports, field } = dial(0);
    fireEvent.change(field, { target: { value: "٣٦٥°" } });
    expect(reports).toEqual([5]);
    expect(field.value).toBe("365");
    fireEvent.blur(field);
    expect(field.value).toBe("5");
  });

  it("steps with the keys, snaps with Shift, and goes home", () => {
    const { reports, slider } = dial(10);
    fireEvent.keyDown(slider, { key: "ArrowRight" });
    fireEvent.keyDown(slider, { key: "ArrowDown", shiftKey: true });
    fireEvent.keyDown(slider, { key: "Home" });
    expect(reports).toEqual([10.5, 355.5, 0]);
    expect(slider.getAttribute("aria-valuetext")).toBe("0°");
  });

  it("follows a drag clockwise from the top, on multiples of 15 with Shift", () => {
    const { reports, slider } = dial(0);
    // jsdom lays nothing out: the dial's centre is the origin.
    fireEvent.pointerDown(slider, { button: 0, buttons: 1, clientX: 10, clientY: 0.9 });
    fireEvent.pointerMove(slider, { buttons: 1, clientX: 10, clientY: 8, shiftKey: true });
    fireEvent.pointerMove(slider, { buttons: 1, clientX: -3, clientY: -10, shiftKey: true });
    fireEvent.pointerMove(slider, { buttons: 0, clientX: 0, clientY: 10 });
    expect(reports).toEqual([95, 135, 345]);
  });

  it("presses the quick button of the current angle, left to right", () => {
    dial(90);
    const quick = screen.getAllByRole("button");
    expect(quick.map((button) => button.textContent)).toEqual(["0°", "90°", "180°", "270°"]);
    expect(quick.map((button) => button.getAttribute("aria-pressed"))).toEqual(["false", "true", "false", "false"]);
  });
});

describe("ColorInput", () => {
  async function colour(initial: string) {
    const reports: string[] = [];
    function Parent() {
      const [value, setValue] = useState(initial);
      return <ColorInput ariaLabel="ink" value={value} swatches={["#000000", "#1F3A93"]} onChange={(next) => (reports.push(next), setValue(next))} />;
    }
    await renderWithI18n(<Parent />);
    return { reports, field: screen.getByLabelText("ink") as HTMLInputElement };
  }

  it("commits three digits as the doubled colour", async () => {
    const { reports, field } = await colour("#000000");
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "abc" } });
    expect(reports).toEqual([]);
    fireEvent.keyDown(field, { key: "Enter" });
    expect(reports).toEqual(["#aabbcc"]);
    expect(field.value).toBe("#aabbcc");
  });

  it("restores the colour after letters that are not hexadecimal", async () => {
    const { reports, field } = await colour("#1f3a93");
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "xyz" } });
    fireEvent.blur(field);
    expect(reports).toEqual([]);
    expect(field.value).toBe("#1f3a93");
  });

  it("reports a full six digits at once, and a swatch only when it changes the colour", async () => {
    const { reports, field } = await colour("#000000");
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "#0B3D2E" } });
    expect(reports).toEqual(["#0b3d2e"]);
    fireEvent.blur(field);
    fireEvent.click(screen.getByRole("button", { name: "#1f3a93" }));
    fireEvent.click(screen.getByRole("button", { name: "#1f3a93" }));
    expect(reports).toEqual(["#0b3d2e", "#1f3a93"]);
    expect(screen.getByRole("button", { name: "#1f3a93" }).getAttribute("aria-pressed")).toBe("true");
  });
});

describe("SelectMenu", () => {
  const options = (count: number) => Array.from({ length: count }, (_, i) => ({ value: `v${i}`, label: `Option ${i}` }));

  it.each([
    [8, undefined, true],
    [7, undefined, false],
    [8, false, false],
    [3, true, true],
  ])("with %d options and searchable %s shows a search field: %s", (count, searchable, expected) => {
    render(<SelectMenu ariaLabel="pick" options={options(count)} value="v0" searchable={searchable} onChange={() => undefined} />);
    fireEvent.click(screen.getByRole("combobox", { name: "pick" }));
    expect(screen.getByRole("listbox")).toBeTruthy();
    expect(document.querySelector("[data-select-menu] input") !== null).toBe(expected);
  });

  it("chooses by keyboard, skipping disabled options, and hands focus back to the trigger", () => {
    const chosen: string[] = [];
    const list = [...options(3), { value: "off", label: "Off", disabled: true }, { value: "last", label: "Last" }];
    render(<SelectMenu ariaLabel="pick" options={list} value="v2" onChange={(value) => chosen.push(value)} />);
    const trigger = screen.getByRole("combobox", { name: "pick" });
    fireEvent.keyDown(trigger, { key: "ArrowDown" });
    const listbox = screen.getByRole("listbox");
    expect(document.activeElement).toBe(listbox);
    fireEvent.keyDown(listbox, { key: "ArrowDown" });
    fireEvent.keyDown(listbox, { key: "Enter" });
    expect(chosen).toEqual(["last"]);
    expect(document.activeElement).toBe(trigger);
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("Combobox entries", () => {
  const printers = [
    { value: "a", label: "Office LaserJet" },
    { value: "b", label: "Cheque Printer" },
  ];

  it.each([
    ["laser", ["Office LaserJet", "+laser"]],
    ["cheque printer", ["Cheque Printer"]],
    ["  CHEQUE PRINTER ", ["Cheque Printer"]],
    ["", ["Office LaserJet", "Cheque Printer"]],
    ["Epson", ["+Epson"]],
  ])("for %j offers %j", (text, expected) => {
    const entries = comboboxEntries(printers, text, { filter: true, canCreate: true });
    expect(entries.map((entry) => (entry.kind === "option" ? entry.option.label : `+${entry.text}`))).toEqual(expected);
  });

  it("shows every option when filtering is off, and no create entry without a creator", () => {
    expect(comboboxEntries(printers, "zzz", { filter: false, canCreate: false })).toHaveLength(2);
  });
});

describe("DropZone", () => {
  it.each([
    [false, ["a.png"]],
    [true, ["a.png", "b.png", "c.png"]],
  ])("with multiple %s hands over %j of three dropped files", (multiple, names) => {
    const received: string[][] = [];
    render(<DropZone browseLabel="Browse" multiple={multiple} onFiles={(files) => received.push(files.map((file) => file.name))} />);
    const zone = document.querySelector("[data-drop-zone]")!;
    const files = ["a.png", "b.png", "c.png"].map((name) => new File(["x"], name, { type: "image/png" }));
    fireEvent.dragEnter(zone, { dataTransfer: { types: ["Files"], files } });
    expect(zone.hasAttribute("data-drag-over")).toBe(true);
    fireEvent.drop(zone, { dataTransfer: { types: ["Files"], files } });
    expect(received).toEqual([names]);
    expect(zone.hasAttribute("data-drag-over")).toBe(false);
  });

  it("does nothing when disabled", () => {
    const received: File[][] = [];
    render(<DropZone browseLabel="Browse" disabled onFiles={(files) => received.push(files)} />);
    fireEvent.drop(document.querySelector("[data-drop-zone]")!, { dataTransfer: { types: ["Files"], files: [new File(["x"], "a.png")] } });
    expect(received).toEqual([]);
  });
});

describe("DigitStylePicker", () => {
  it("writes the Arabic-Indic sample with the Arabic separators", () => {
    expect(arabicIndicSample("250,000.00")).toBe("٢٥٠٬٠٠٠٫٠٠");
  });

  it.each([
    ["follow", "ar", "arabic-indic"],
    ["follow", "en", "latin"],
    ["latin", "ar", "latin"],
  ] as const)("marks %s printing in %s as %s, with the note for following", (value, printLanguage, effective) => {
    render(
      <DigitStylePicker
        scope="field"
        value={value}
        printLanguage={printLanguage}
        onChange={() => undefined}
        labels={{ follow: "Follow", arabicIndic: "Arabic-Indic", latin: "Latin", followingNote: (language) => `Follows ${language}` }}
      />,
    );
    expect(screen.getAllByRole("radio").map((radio) => radio.textContent)).toEqual(["Follow", "Arabic-Indic", "Latin"]);
    expect(document.querySelector("[data-effective]")?.getAttribute("data-digit-sample")).toBe(effective);
    expect(screen.queryByText(`Follows ${printLanguage}`) !== null).toBe(value === "follow");
  });
});
