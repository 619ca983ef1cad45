/** The batch's own options in the print dialog: the row to start from and the pause after the first cheque. */
import { useTranslation } from "react-i18next";
import { Checkbox, FormField, NumberInput } from "@/app/ui";
import { batchStore } from "./batchStore";

export interface BatchPrintOptionsProps {
  /** Printing every row from the start row (not the selection): the start row can be chosen. */
  startRow: boolean;
  /** Saving a PDF: nothing to pause for. */
  pdf: boolean;
  rowCount: number;
}

export function BatchPrintOptions({ startRow, pdf, rowCount }: BatchPrintOptionsProps) {
  const { t } = useTranslation(["batch"]);
  const resumeFrom = batchStore((state) => state.resumeFrom);
  const pauseAfterFirst = batchStore((state) => state.pauseAfterFirst);
  return (
    <div className="flex flex-col gap-3">
      {startRow && (
        <FormField label={t("print.startFrom")} htmlFor="batch-start-from">
          <NumberInput
            id="batch-start-from"
            value={resumeFrom}
            min={1}
            max={Math.max(1, rowCount)}
            onChange={(value) => batchStore.getState().set({ resumeFrom: Math.max(1, Math.min(rowCount, Math.round(value ?? 1))) })}
          />
        </FormField>
      )}
      {!pdf && <Checkbox checked={pauseAfterFirst} onChange={(checked) => batchStore.getState().set({ pauseAfterFirst: checked })} label={t("print.pause")} />}
    </div>
  );
}
