// @vitest-environment jsdom
// The mapping step's first mapping: the automatic guess with the template's remembered columns,
// while those are still being read.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { ToastProvider } from "@/app/ui";
import { renderWithI18n } from "@/app/ui/testing/renderWithI18n";
import { batchStore, defaultBatchData } from "./batchStore";
import { batchMappingKey, type RememberedMapping } from "./mapping";
import { textWorkbook } from "./sheets/delimitedText";
import { openWorkbook } from "./sourceRead";

const settings = vi.hoisted(() => ({ get: vi.fn<(key: string) => Promise<unknown>>(), set: vi.fn(async () => undefined) }));
vi.mock("@/app/data/services", () => ({ getServices: () => ({ repos: { settings, payees: { search: async () => [] } } }) }));

const { BatchMappingStep } = await import("./BatchMappingStep");

afterEach(() => {
  cleanup();
  batchStore.setState(defaultBatchData());
  settings.get.mockReset();
});

const select = (letters: string) => document.querySelector<HTMLSelectElement>(`#batch-column-${letters}`)!;
const values = () => ["A", "B", "C"].map((letters) => select(letters).value);

describe("the first mapping of a sheet", () => {
  it("is not replaced by a column chosen while the remembered columns are still being read", async () => {
    let answer: (value: RememberedMapping) => void = () => undefined;
    settings.get.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const template = sampleTemplate({ id: "tpl-mapping" });
    batchStore.setState({ ...defaultBatchData(), templateId: template.id });
    openWorkbook(textWorkbook("Payee,Amount,Date\nMona,100,01/09/2099\n", "sheet.csv"), "sheet.csv", "file");
    await renderWithI18n(
      <ToastProvider closeLabel="Close">
        <BatchMappingStep template={template} />
      </ToastProvider>,
    );
    expect(settings.get).toHaveBeenCalledWith(batchMappingKey(template.id));
    const disabledMeanwhile = ["A", "B", "C"].map((letters) => select(letters).disabled);
    const warnedMeanwhile = screen.queryByText(/choose the column/i) !== null;
    fireEvent.change(select("B"), { target: { value: "amount" } });

    await act(async () => answer({ payee: "Payee", amount: "Amount", date: "Date" }));
    expect(values()).toEqual(["payee", "amount", "date"]);
    // Nothing could be chosen meanwhile, and no warning of a missing amount flashed.
    expect(disabledMeanwhile).toEqual([true, true, true]);
    expect(warnedMeanwhile).toBe(false);
    expect(select("A").disabled).toBe(false);
  });
});
