// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useLayoutEffect, useRef, useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { bankTileProps, useBankImages } from "../banks";
import { sampleTemplate } from "../model/testdata/sampleTemplate";
import { BankAvatar } from "./BankAvatar";
import { CardGrid } from "./CardGrid";
import { TemplateSchematicView } from "./TemplateSchematicView";
import { DataGrid } from "./grid/DataGrid";
import { boxState, gridLineList, gridLines, toggleRows } from "./grid/model";
import type { DataGridColumn, GridGroup } from "./grid/types";
import { Stepper } from "./Stepper";
import { renderWithI18n } from "./testing/renderWithI18n";
import { ZoomControl } from "./ZoomControl";

afterEach(cleanup);

interface Cheque {
  id: string;
  payee: string;
  amount: number | null;
  group: string;
}

const cheques: Cheque[] = [
  { id: "a", payee: "Ali", amount: 100, group: "g1" },
  { id: "b", payee: "Badr", amount: null, group: "g1" },
  { id: "c", payee: "Carla", amount: 5, group: "g2" },
  { id: "d", payee: "Dina", amount: 7, group: "g1" },
];
const groups: GridGroup[] = [
  { id: "g1", label: "March" },
  { id: "g2", label: "April" },
];

describe("grid lines and boxes", () => {
  it("puts a header before each run of a group and leaves out collapsed rows", () => {
    const lines = gridLines(cheques, { groups, rowGroupId: (row) => row.group, collapsed: new Set(["g2"]) });
    expect(lines.map((line) => (line.kind === "group" ? `[${line.group.id}${line.collapsed ? "-" : "+"}:${line.rowIds.join("")}]` : line.row.id))).toEqual([
      "[g1+:abd]",
      "a",
      "b",
      "[g2-:c]",
      "[g1+:abd]",
      "d",
    ]);
    expect(new Set(lines.map((line) => line.key)).size).toBe(lines.length);
  });

  it("leaves rows of unknown groups ungrouped", () => {
    const lines = gridLines(cheques, { groups, rowGroupId: (row) => (row.id === "c" ? "nowhere" : row.group), collapsed: new Set() });
    expect(lines.filter((line) => line.kind === "row" && !line.grouped).map((line) => line.kind === "row" && line.row.id)).toEqual(["c"]);
  });

  it("reads the same lines by position, with or without groups", () => {
    for (const grouping of [{ collapsed: new Set<string>() }, { groups, rowGroupId: (row: (typeof cheques)[number]) => row.group, collapsed: new Set(["g2"]) }]) {
      const lines = gridLines(cheques, grouping);
      const list = gridLineList(cheques, grouping);
      expect(list.length).toBe(lines.length);
      expect(lines.map((_, i) => list.at(i))).toEqual(lines);
      expect(lines.map((_, i) => list.key(i))).toEqual(lines.map((line) => line.key));
      expect([list.at(lines.length), list.key(lines.length)]).toEqual([undefined, undefined]);
    }
  });

  it("the header box acts on the shown rows and keeps ids selected elsewhere", () => {
    const shown = ["a", "b"];
    expect(boxState(shown, new Set(["x", "a"]))).toEqual({ checked: false, indeterminate: true });
    expect(toggleRows(shown, ["x", "a"])).toEqual(["x", "a", "b"]);
    expect(toggleRows(shown, ["x", "a", "b"])).toEqual(["x"]);
    expect(boxState([], new Set(["x"]))).toEqual({ checked: false, indeterminate: false });
  });
});

const columns: DataGridColumn<Cheque>[] = [
  { key: "payee", header: "Payee", editable: true },
  { key: "amount", header: "Amount", numeric: true, editable: (row) => row.id !== "b", editor: "number" },
];

function EditableGrid({ onEdit, initialSelection = [] }: { onEdit: (id: string, key: string, text: string) => void; initialSelection?: string[] }) {
  const [rows, setRows] = useState(cheques.slice(0, 3));
  const [selection, setSelection] = useState<string[]>(initialSelection);
  return (
    <DataGrid
      columns={columns}
      rows={rows}
      selection={selection}
      onSelectionChange={setSelection}
      selectAllLabel="Select all"
      selectRowLabel="Select cheque"
      onCellEdit={(id, key, text) => {
        onEdit(id, key, text);
        setRows((list) => list.map((row) => (row.id === id ? { ...row, [key]: key === "amount" ? Number(text) : text } : row)));
      }}
    />
  );
}

const cell = (rowId: string, key: string) => document.querySelector<HTMLElement>(`tr[data-row-id="${rowId}"] td[data-col="${key}"]`)!;

describe("DataGrid", () => {
  // jsdom lays nothing out; the grid draws the rows that fit its scroll area, so give it one.
  beforeAll(() => {
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(600);
  });
  afterAll(() => {
    vi.restoreAllMocks();
  });

  it("edits on F2 or Enter from the focused cell only, and reports only a changed text", () => {
    const onEdit = vi.fn();
    render(<EditableGrid onEdit={onEdit} />);
    expect(cell("a", "amount").textContent).toBe("100");
    expect(cell("b", "amount").textContent).toBe("");
    expect(cell("b", "amount").tabIndex).toBe(-1);

    const payee = cell("a", "payee");
    payee.focus();
    fireEvent.keyDown(payee, { key: "F2" });
    const editor = payee.querySelector("input")!;
    expect(editor.value).toBe("Ali");
    expect(document.activeElement).toBe(editor);
    fireEvent.keyDown(editor, { key: "Enter" });
    expect(onEdit).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(cell("a", "payee"));

    fireEvent.keyDown(cell("a", "payee"), { key: "Enter" });
    fireEvent.change(cell("a", "payee").querySelector("input")!, { target: { value: "Aly" } });
    fireEvent.keyDown(cell("a", "payee").querySelector("input")!, { key: "Enter" });
    expect(onEdit).toHaveBeenCalledWith("a", "payee", "Aly");
    expect(cell("a", "payee").textContent).toBe("Aly");
  });

  it("cancels on Escape and commits on leaving, without keys reaching what holds the grid", () => {
    const onEdit = vi.fn();
    const outer = vi.fn();
    render(
      <div onKeyDown={outer}>
        <EditableGrid onEdit={onEdit} />
      </div>,
    );
    fireEvent.doubleClick(cell("c", "amount"));
    const editor = cell("c", "amount").querySelector("input")!;
    expect([editor.dir, editor.inputMode]).toEqual(["ltr", "decimal"]);
    fireEvent.change(editor, { target: { value: "6" } });
    fireEvent.keyDown(editor, { key: "x" });
    fireEvent.keyDown(editor, { key: "Escape" });
    expect(outer).not.toHaveBeenCalled();
    expect(onEdit).not.toHaveBeenCalled();
    expect(cell("c", "amount").textContent).toBe("5");

    fireEvent.doubleClick(cell("c", "amount"));
    fireEvent.change(cell("c", "amount").querySelector("input")!, { target: { value: "9" } });
    fireEvent.blur(cell("c", "amount").querySelector("input")!);
    expect(onEdit).toHaveBeenCalledWith("c", "amount", "9");
    expect(onEdit).toHaveBeenCalledTimes(1);
  });

  it("ticks every row from the header box and clears them again, keeping a selection from elsewhere", () => {
    render(<EditableGrid onEdit={() => undefined} initialSelection={["elsewhere", "a"]} />);
    const all = screen.getByLabelText("Select all") as HTMLInputElement;
    expect(all.indeterminate).toBe(true);
    fireEvent.click(all);
    expect(screen.getAllByLabelText("Select cheque").map((box) => (box as HTMLInputElement).checked)).toEqual([true, true, true]);
    fireEvent.click(all);
    expect(screen.getAllByLabelText("Select cheque").map((box) => (box as HTMLInputElement).checked)).toEqual([false, false, false]);
    fireEvent.click(all);
    expect(all.checked).toBe(true);
  });

  it("collapses groups itself, or leaves them to the parent", () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <DataGrid columns={columns} rows={cheques} groups={groups} rowGroupId={(row) => row.group} onCollapsedGroupsChange={onChange} groupToggleLabel={(group, closed) => `${closed ? "Expand" : "Collapse"} ${String(group.label)}`} />,
    );
    act(() => screen.getByLabelText("Collapse April").click());
    expect(onChange).toHaveBeenLastCalledWith(["g2"]);
    expect(document.querySelector('tr[data-row-id="c"]')).toBeNull();
    expect(document.querySelector('tr[data-group="g2"]')!.getAttribute("data-collapsed")).toBe("true");
    rerender(<DataGrid columns={columns} rows={cheques} groups={groups} rowGroupId={(row) => row.group} collapsedGroups={[]} onCollapsedGroupsChange={onChange} />);
    expect(document.querySelector('tr[data-row-id="c"]')).not.toBeNull();
  });

  it("draws again only the rows a tick or an edit changes", () => {
    const drawn: string[] = [];
    const counted: DataGridColumn<Cheque>[] = [
      { key: "payee", header: "Payee", editable: true },
      { key: "mark", header: "Mark", render: (row) => (drawn.push(row.id), row.id) },
    ];
    function Counted() {
      const [rows, setRows] = useState(cheques);
      const [selection, setSelection] = useState<string[]>([]);
      return (
        <DataGrid
          columns={counted}
          rows={rows}
          selection={selection}
          onSelectionChange={setSelection}
          selectRowLabel="Select cheque"
          onCellEdit={(id, key, text) => setRows((list) => list.map((row) => (row.id === id ? { ...row, [key]: text } : row)))}
        />
      );
    }
    render(<Counted />);
    expect(drawn.sort()).toEqual(["a", "b", "c", "d"]);
    drawn.length = 0;
    fireEvent.click(screen.getAllByLabelText("Select cheque")[2]!);
    expect(drawn).toEqual(["c"]);
    drawn.length = 0;
    fireEvent.doubleClick(cell("b", "payee"));
    fireEvent.change(cell("b", "payee").querySelector("input")!, { target: { value: "Bassem" } });
    fireEvent.keyDown(cell("b", "payee").querySelector("input")!, { key: "Enter" });
    expect(new Set(drawn)).toEqual(new Set(["b"]));
  });

  it("numbers its rows for assistive technology and shows the empty label", () => {
    render(<DataGrid columns={columns} rows={cheques.slice(0, 2)} />);
    expect(screen.getByRole("table").getAttribute("aria-rowcount")).toBe("3");
    expect(Array.from(document.querySelectorAll("tbody tr"), (row) => row.getAttribute("aria-rowindex"))).toEqual(["2", "3"]);
    cleanup();
    render(<DataGrid columns={columns} rows={[]} emptyLabel="No cheques" />);
    expect(screen.getByText("No cheques").closest("td")!.colSpan).toBe(2);
  });
});

describe("CardGrid", () => {
  // jsdom lays nothing out: the grid's box is given a width, as a browser would measure it.
  let width = 0;
  beforeAll(() => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(() => width);
  });
  afterAll(() => vi.restoreAllMocks());

  /** Notes the grid's columns as the card enters the page: what its first layout is done in. */
  function Card({ id, seen }: { id: string; seen: string[] }) {
    const box = useRef<HTMLSpanElement | null>(null);
    useLayoutEffect(() => {
      seen.push(`${id} ${box.current?.closest<HTMLElement>("[role=list]")?.style.gridTemplateColumns}`);
    }, [id, seen]);
    return <span ref={box}>{id}</span>;
  }

  it.each([
    ["a measured width: its own columns", 1000, "4", "repeat(4, 241px)"],
    ["no width (not laid out): the browser's fill", 0, undefined, "repeat(auto-fill, minmax(min(240px, 100%), 320px))"],
  ])("each card enters the page already in its columns, with %s", (_what, given, count, template) => {
    width = given;
    const seen: string[] = [];
    render(
      <CardGrid label="Cards">
        {["a", "b", "c"].map((id) => (
          <Card key={id} id={id} seen={seen} />
        ))}
      </CardGrid>,
    );
    const grid = screen.getByRole("list", { name: "Cards" });
    expect(grid.dataset.columns).toBe(count);
    expect(grid.style.gridTemplateColumns).toBe(template);
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual(["a", "b", "c"]);
    expect(seen).toEqual(["a", "b", "c"].map((id) => `${id} ${template}`));
  });
});

describe("ZoomControl", () => {
  it("steps 3.95 up to 4 and then turns zoom in off", async () => {
    function Zoom() {
      const [zoom, setZoom] = useState(3.95);
      return <ZoomControl value={zoom} onChange={setZoom} zoomInLabel="Zoom in" zoomOutLabel="Zoom out" />;
    }
    await renderWithI18n(<Zoom />);
    const zoomIn = screen.getByRole("button", { name: "Zoom in" }) as HTMLButtonElement;
    fireEvent.click(zoomIn);
    expect(document.querySelector('[data-zoom="reset"]')!.textContent).toBe("400%");
    expect(zoomIn.disabled).toBe(true);
    fireEvent.click(document.querySelector('[data-zoom="reset"]')!);
    expect(document.querySelector('[data-zoom="reset"]')!.textContent).toBe("100%");
    expect(zoomIn.disabled).toBe(false);
  });
});

describe("bank tiles", () => {
  it("a template with an empty colour shows its bank's brand colour under white initials", () => {
    const template = sampleTemplate({ bankName: "البنك الأهلي المصري", bankColor: "", bankInitials: null, userImageAssetId: null });
    render(<BankAvatar {...bankTileProps(template, null, "lg")} />);
    const avatar = screen.getByRole("img", { name: "National Bank of Egypt · البنك الأهلي المصري" });
    expect([avatar.style.backgroundColor, avatar.style.color, avatar.textContent]).toEqual(["rgb(0, 107, 63)", "rgb(255, 255, 255)", "NBE"]);
    expect(avatar.style.width).toBe("48px");
  });
});

describe("useBankImages", () => {
  it("reads the templates' own pictures, leaves out the unreadable, and reads again when the set changes", async () => {
    const read = vi.fn(async (id: string) => (id === "broken" ? null : `blob:${id}`));
    let images: Record<string, string> = {};
    function Probe({ ids }: { ids: Array<string | null> }) {
      images = useBankImages(
        ids.map((id) => ({ userImageAssetId: id })),
        read,
      );
      return null;
    }
    const { rerender } = render(<Probe ids={["a", null, "broken", "a"]} />);
    await act(async () => undefined);
    expect(images).toEqual({ a: "blob:a" });
    expect(read.mock.calls.map(([id]) => id).sort()).toEqual(["a", "broken"]);
    rerender(<Probe ids={["broken", "a"]} />);
    await act(async () => undefined);
    expect(read).toHaveBeenCalledTimes(2);
    rerender(<Probe ids={["b"]} />);
    await act(async () => undefined);
    expect(images).toEqual({ b: "blob:b" });
  });
});

describe("Stepper", () => {
  it("marks the current step and lets completed steps be chosen", () => {
    const onStepClick = vi.fn();
    render(<Stepper steps={["Picture", "Corners", "Size", "Fields"].map((label) => ({ id: label.toLowerCase(), label }))} current={2} onStepClick={onStepClick} />);
    expect(document.querySelector('[aria-current="step"]')!.getAttribute("data-step")).toBe("size");
    expect(screen.getAllByRole("button").map((button) => button.getAttribute("aria-label"))).toEqual(["1. Picture", "2. Corners"]);
    fireEvent.click(screen.getByRole("button", { name: "2. Corners" }));
    expect(onStepClick).toHaveBeenCalledWith(1);
  });

  it("offers the steps a screen names, also later ones, and none without onStepClick", () => {
    const steps = ["Picture", "Corners", "Size", "Fields"].map((label) => ({ id: label.toLowerCase(), label }));
    const onStepClick = vi.fn();
    const view = render(<Stepper steps={steps} current={1} onStepClick={onStepClick} canClickStep={(index) => index !== 1} />);
    expect(screen.getAllByRole("button").map((button) => button.getAttribute("aria-label"))).toEqual(["1. Picture", "3. Size", "4. Fields"]);
    fireEvent.click(screen.getByRole("button", { name: "4. Fields" }));
    expect(onStepClick).toHaveBeenCalledWith(3);
    view.rerender(<Stepper steps={steps} current={1} canClickStep={() => true} />);
    expect(screen.queryAllByRole("button")).toEqual([]);
  });
});

describe("cheque drawings sharing one layout", () => {
  it("each keep their own ids, hatch and scan", () => {
    const layout = { widthMm: 175, heightMm: 80, keepClearMm: 15, fields: [{ xMm: 10, yMm: 10, wMm: 60, hMm: 8, rotation: 0, kind: "text" as const }] };
    const view = render(
      <>
        <TemplateSchematicView {...layout} scanUrl="blob:first&scan" />
        <TemplateSchematicView {...layout} scanUrl="blob:second" />
        <TemplateSchematicView {...layout} />
      </>,
    );
    const drawings = [...view.container.querySelectorAll("svg[data-schematic]")];
    const ids = drawings.map((svg) => svg.querySelector("clipPath")!.id);
    expect(new Set(ids).size).toBe(3);
    drawings.forEach((svg, index) => {
      const own = ids[index]!.replace(/-paper$/, "");
      for (const clipped of svg.querySelectorAll("[clip-path]")) expect(clipped.getAttribute("clip-path")).toBe(`url(#${own}-paper)`);
      expect(svg.querySelector("pattern")!.id).toBe(`${own}-hatch`);
      expect(svg.querySelector<SVGElement>("[data-keep-clear]")!.style.fill).toContain(`#${own}-hatch`);
      expect(svg.querySelectorAll("[data-kind=text]")).toHaveLength(1);
    });
    expect(drawings.map((svg) => svg.querySelector("image")?.getAttribute("href") ?? null)).toEqual(["blob:first&scan", "blob:second", null]);
  });
});
