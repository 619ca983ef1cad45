/**
 * The question a batch asks about rows that went to the printer and were never answered for (the
 * program ended while the print dialog waited): which came out right. Until it is answered those
 * rows are neither printed again nor edited.
 */
import { CircleHelp } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { queueReportLines, shownQueueState, usePrintQueueReport, useQueueStates } from "@/app/print";
import { Button, FormField, Select } from "@/app/ui";
import { batchPartLabel } from "./batchPrint";
import type { BatchRow } from "./batchRows";

export interface SentRowsQuestionProps {
  /** The sent rows in row order, each with its position among all rows. */
  rows: readonly { row: BatchRow; position: number; date: string; amount: string }[];
  /** How many rows the batch has. */
  count: number;
  /** The stored batch the rows were sent for: the printer's queue is reported for its jobs only. */
  batchId: string | null;
  busy: boolean;
  /** The first `good` sent rows came out right. */
  onAnswer(good: number): void;
}

/** "2–10", or "2–4, 7": positions as runs, left to right. */
export function positionRuns(positions: readonly number[]): string {
  const runs: string[] = [];
  let start: number | null = null;
  let last: number | null = null;
  const close = () => {
    if (start === null || last === null) return;
    runs.push(start === last ? String(start) : `${start}\u2013${last}`);
  };
  for (const position of positions) {
    if (last !== null && position === last + 1) {
      last = position;
      continue;
    }
    close();
    start = position;
    last = position;
  }
  close();
  return runs.join(", ");
}

export function SentRowsQuestion({ rows, count, batchId, busy: answering, onAnswer }: SentRowsQuestionProps) {
  const { t } = useTranslation("batch");
  // The host first settles, at the printer's queue, what the program left there when it stopped:
  // the user answers once nothing sent earlier can still print unseen.
  const queue = usePrintQueueReport(true, batchId);
  // And what the queue says now of the batch's parts the host still keeps (sent in this run, or left
  // unanswered by a server that did not answer at start).
  const now = useQueueStates(batchId === null ? null : { batch: batchId });
  const nowState = shownQueueState(now);
  const busy = answering || queue.loading;
  const queueLines = queue.loading ? ["print:queue.checking"] : queueReportLines(queue.report);
  const [partial, setPartial] = useState(false);
  const [good, setGood] = useState("");
  const sent = rows.length;
  const runs = `\u2066${positionRuns(rows.map((entry) => entry.position))}\u2069`;
  const options = [
    { value: "0", label: t("printDialog.noneRight") },
    ...rows.slice(0, -1).map((entry, i) => ({ value: String(i + 1), label: batchPartLabel(entry.position, count, entry.date, entry.amount) })),
  ];
  return (
    <section
      data-sent-question={sent}
      aria-labelledby="batch-sent-title"
      className="flex flex-col gap-2 rounded-lg border border-warning/40 bg-warning/9 px-4 py-3 text-sm"
    >
      <div className="flex items-start gap-2">
        <CircleHelp className="mt-0.5 size-4 shrink-0 text-warning" aria-hidden="true" />
        <div className="flex min-w-0 flex-col gap-1">
          <h2 id="batch-sent-title" className="m-0 text-sm font-semibold">
            {t("review.sent.title", { count: sent })}
          </h2>
          <p className="m-0 font-medium">{t("review.sent.rows", { count: sent, rows: runs })}</p>
          <p className="m-0 text-fg-muted">{t("review.sent.body")}</p>
          {queueLines.map((key) => (
            <p key={key} data-queue-report={key.slice("print:queue.".length)} className="m-0 font-medium">
              {t(key)}
            </p>
          ))}
          {nowState !== null && (
            <p data-queue-now={nowState} className="m-0 font-medium">
              {t(`print:queueNow.${nowState}`)}
            </p>
          )}
        </div>
      </div>
      {partial ? (
        <div className="flex flex-wrap items-end gap-2 ps-6">
          <FormField label={t("review.sent.lastGood")} hint={t("review.sent.lastGoodHint")} htmlFor="batch-sent-good" className="min-w-64 max-w-md flex-1">
            <Select id="batch-sent-good" value={good} onChange={setGood} placeholder={t("printDialog.lastGoodPlaceholder")} options={options} />
          </FormField>
          <div className="flex gap-2 pb-6">
            <Button disabled={busy} onClick={() => setPartial(false)}>
              {t("common:actions.back")}
            </Button>
            <Button variant="primary" loading={busy} disabled={good === ""} onClick={() => onAnswer(Number(good))}>
              {t("review.sent.save")}
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-wrap gap-2 ps-6">
          <Button variant="primary" loading={busy} onClick={() => onAnswer(sent)}>
            {t("review.sent.all", { count: sent })}
          </Button>
          {sent > 1 && (
            <Button disabled={busy} onClick={() => setPartial(true)}>
              {t("review.sent.some")}
            </Button>
          )}
          <Button disabled={busy} onClick={() => onAnswer(0)}>
            {t("review.sent.none")}
          </Button>
        </div>
      )}
    </section>
  );
}
