/** The plan step: series of instalments and single cheques, merged into one schedule by date. */
import { Plus, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { chequeCurrency } from "@/app/model/cheque";
import { formatDayText, todayIso } from "@/app/model/dates";
import { formatAmountText, parseAmount, sumAmounts } from "@/app/model/money";
import type { Template } from "@/app/model/template";
import { useWordsSettings } from "@/app/render";
import { Button, Checkbox, DateInput, FormField, IconButton, NoticeBanner, PageHeader, SectionCard, Select, TextInput } from "@/app/ui";
import { newRowId } from "./batchRows";
import { BatchStepHeader } from "./BatchStepHeader";
import { batchStore } from "./batchStore";
import { buildSchedule, oneOffSourceId, seriesSourceId, type PlanFrequency, type PlanOneOff, type PlanSeries } from "./plan";
import {
  clampCount,
  clampMonths,
  newOneOff,
  newSeries,
  PLAN_MONTHS_DEFAULT,
  planBatchRows,
  seriesLetter,
  timeline,
  withAddedDate,
  withChosenDates,
  withDates,
} from "./planStep";

type FrequencyKind = PlanFrequency["kind"];
const FREQUENCIES: readonly FrequencyKind[] = ["monthly", "quarterly", "semiannual", "annual", "everyNMonths", "custom"];
const FREQUENCY_LABEL: Record<FrequencyKind, string> = {
  monthly: "generator.monthly",
  quarterly: "generator.quarterly",
  semiannual: "generator.semiannual",
  annual: "generator.annual",
  everyNMonths: "generator.everyN",
  custom: "generator.custom",
};

/** Numbers, dates and letters of series read left to right inside right-to-left text. */
const ltr = (text: string) => `\u2066${text}\u2069`;

/** A whole-number field that keeps what is typed and clamps it when left or on Enter. */
function WholeField(props: { id: string; value: number; label: string; clamp(text: string, previous: number): number; onCommit(next: number): void }) {
  const { id, value, label, clamp, onCommit } = props;
  const [text, setText] = useState<string | null>(null);
  const commit = () => {
    if (text === null) return;
    onCommit(clamp(text, value));
    setText(null);
  };
  return (
    <FormField label={label} htmlFor={id}>
      <TextInput
        id={id}
        value={text ?? String(value)}
        onChange={setText}
        dir="ltr"
        className="w-28"
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
        }}
      />
    </FormField>
  );
}

function AmountField({ id, value, label, currency, onChange }: { id: string; value: string; label: string; currency: string; onChange(text: string): void }) {
  const { t } = useTranslation("batch");
  const parsed = value.trim() === "" ? null : parseAmount(value);
  const hint = parsed?.amount ? `${formatAmountText(parsed.amount)} ${currency}` : currency;
  return (
    <FormField label={label} htmlFor={id} hint={hint} error={parsed?.problem === "decimals" ? t("generator.decimalsHint") : undefined}>
      <TextInput id={id} value={value} onChange={onChange} dir="ltr" placeholder="0.00" invalid={parsed !== null && parsed.amount === null} className="w-44" />
    </FormField>
  );
}

export function BatchPlanStep({ template }: { template: Template }) {
  const { t } = useTranslation(["batch", "common"]);
  const words = useWordsSettings();
  const currency = chequeCurrency(template.fields, words);
  const series = batchStore((state) => state.series);
  const oneOffs = batchStore((state) => state.oneOffs);
  const numbered = batchStore((state) => state.numbered);
  const today = todayIso();

  const plan = useMemo(() => ({ series, oneOffs }), [series, oneOffs]);
  const schedule = useMemo(() => buildSchedule(plan), [plan]);
  const firstSeriesId = series[0] ? seriesSourceId(series[0], 1) : null;
  const line = useMemo(() => timeline(schedule.rows, firstSeriesId), [schedule.rows, firstSeriesId]);

  const setSeries = (index: number, change: (current: PlanSeries) => PlanSeries) =>
    batchStore.getState().set({ series: batchStore.getState().series.map((item, i) => (i === index ? change(item) : item)) });
  const setOneOff = (index: number, change: Partial<PlanOneOff>) =>
    batchStore.getState().set({ oneOffs: batchStore.getState().oneOffs.map((item, i) => (i === index ? { ...item, ...change } : item)) });

  const sourceName = (sourceId: string): string => {
    const s = series.findIndex((item, i) => seriesSourceId(item, i + 1) === sourceId);
    if (s >= 0) return t("generator.seriesN", { n: seriesLetter(s) });
    const o = oneOffs.findIndex((item, i) => oneOffSourceId(item, i + 1) === sourceId);
    return o >= 0 ? t("generator.oneOffN", { n: o + 1 }) : sourceId;
  };

  const create = async () => {
    const rows = planBatchRows(plan, schedule, numbered);
    if (!rows) return;
    await batchStore.getState().applyRows(rows, { notices: [], sourceName: null, step: 2 });
  };

  const canCreate = schedule.rows.length > 0 && schedule.issues.length === 0;
  const firstRow = schedule.rows[0];
  const lastRow = schedule.rows[schedule.rows.length - 1];

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto" data-testid="batch-plan">
      <BatchStepHeader>
        <PageHeader title={t("generator.title")} subtitle={t("generator.subtitle")} />
      </BatchStepHeader>
      {series.map((item, index) => {
        const letter = seriesLetter(index);
        const id = seriesSourceId(item, index + 1);
        const rows = schedule.rows.filter((row) => row.sourceId === id);
        const issues = schedule.issues.filter((issue) => issue.sourceId === id);
        const kind = item.frequency.kind;
        const total = sumAmounts(rows.map((row) => row.amount));
        return (
          <SectionCard
            key={item.id}
            title={t("generator.seriesN", { n: letter })}
            actions={<IconButton icon={Trash2} label={t("generator.removeSeries")} onClick={() => batchStore.getState().set({ series: series.filter((_, i) => i !== index) })} />}
          >
            {/* Fields line up by their labels: one with a hint under it is no taller above. */}
            <div className="flex flex-wrap items-start gap-4">
              {kind !== "custom" && (
                <>
                  <WholeField
                    id={`plan-${letter}-count`}
                    label={t("generator.count")}
                    value={item.count}
                    clamp={clampCount}
                    onCommit={(next) => setSeries(index, (s) => ({ ...s, count: next }))}
                  />
                  <FormField label={t("generator.firstDate")} htmlFor={`plan-${letter}-first`}>
                    <DateInput id={`plan-${letter}-first`} value={item.firstDate} onChange={(text) => setSeries(index, (s) => ({ ...s, firstDate: text }))} />
                  </FormField>
                </>
              )}
              <FormField label={t("generator.frequency")} htmlFor={`plan-${letter}-frequency`}>
                <Select
                  id={`plan-${letter}-frequency`}
                  value={kind}
                  options={FREQUENCIES.map((value) => ({ value, label: t(FREQUENCY_LABEL[value]) }))}
                  onChange={(value) =>
                    setSeries(index, (s) => {
                      if (value === "custom") return withChosenDates(s, today);
                      if (value === "everyNMonths") return { ...s, frequency: { kind: "everyNMonths", n: PLAN_MONTHS_DEFAULT } };
                      return { ...s, frequency: { kind: value as "monthly" } };
                    })
                  }
                />
              </FormField>
              {item.frequency.kind === "everyNMonths" && (
                <WholeField
                  id={`plan-${letter}-months`}
                  label={t("generator.n")}
                  value={item.frequency.n}
                  clamp={clampMonths}
                  onCommit={(next) => setSeries(index, (s) => ({ ...s, frequency: { kind: "everyNMonths", n: next } }))}
                />
              )}
              <AmountField
                id={`plan-${letter}-amount`}
                label={t("generator.amount")}
                value={String(item.amount)}
                currency={currency}
                onChange={(text) => setSeries(index, (s) => ({ ...s, amount: text }))}
              />
            </div>
            {item.frequency.kind === "custom" && (
              <FormField label={t("generator.customDates")} className="mt-3">
                <div className="flex flex-wrap items-center gap-2">
                  {item.frequency.dates.map((date, d) => (
                    <span key={d} className="flex items-center gap-1">
                      <DateInput
                        ariaLabel={`${t("generator.date")} ${d + 1}`}
                        value={date}
                        onChange={(text) => setSeries(index, (s) => withDates(s, (s.frequency as { dates: string[] }).dates.map((old, j) => (j === d ? text : old))))}
                      />
                      <IconButton
                        icon={Trash2}
                        size="sm"
                        label={t("generator.removeDate")}
                        onClick={() => setSeries(index, (s) => withDates(s, (s.frequency as { dates: string[] }).dates.filter((_, j) => j !== d)))}
                      />
                    </span>
                  ))}
                  <Button size="sm" icon={Plus} onClick={() => setSeries(index, (s) => withDates(s, withAddedDate((s.frequency as { dates: string[] }).dates, today)))}>
                    {t("generator.addDate")}
                  </Button>
                </div>
              </FormField>
            )}
            {rows.length > 0 && issues.length === 0 && (
              <p className="mt-2 text-sm text-fg-muted" data-testid={`plan-result-${letter}`}>
                {t("generator.seriesResult", { count: rows.length, total: formatAmountText(total), currency, last: formatDayText(rows[rows.length - 1]!.date) })}
              </p>
            )}
          </SectionCard>
        );
      })}
      <div>
        <Button icon={Plus} onClick={() => batchStore.getState().set({ series: [...series, newSeries(newRowId(), today)] })}>
          {t("generator.addSeries")}
        </Button>
      </div>
      <SectionCard
        title={t("generator.oneOffs")}
        actions={
          <Button size="sm" icon={Plus} onClick={() => batchStore.getState().set({ oneOffs: [...oneOffs, newOneOff(newRowId(), today)] })}>
            {t("generator.addOneOff")}
          </Button>
        }
      >
        {oneOffs.length === 0 && <p className="text-sm text-fg-muted">{t("generator.noOneOffs")}</p>}
        {oneOffs.map((item, index) => (
          <div key={item.id} className="flex flex-wrap items-start gap-4 py-2">
            {/* Level with the fields' boxes, below their labels. */}
            <span className="mt-5 flex h-7 items-center font-medium">{t("generator.oneOffN", { n: index + 1 })}</span>
            <FormField label={t("generator.date")} htmlFor={`plan-one-${index}-date`}>
              <DateInput id={`plan-one-${index}-date`} value={item.date} onChange={(text) => setOneOff(index, { date: text })} />
            </FormField>
            <AmountField id={`plan-one-${index}-amount`} label={t("generator.amountOne")} value={String(item.amount)} currency={currency} onChange={(text) => setOneOff(index, { amount: text })} />
            <Button className="mt-5" onClick={() => batchStore.getState().set({ oneOffs: oneOffs.filter((_, i) => i !== index) })}>
              {t("generator.removeOneOff")}
            </Button>
          </div>
        ))}
      </SectionCard>
      {schedule.issues.map((issue, i) => (
        <NoticeBanner key={i} tone="warning" placement="inline" body={t(`generator.issues.${issue.code}`, { what: issue.sourceId.startsWith("row:") ? issue.sourceId : sourceName(issue.sourceId) })} />
      ))}
      <SectionCard title={t("generator.summaryTitle")}>
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
          <dt className="text-fg-muted">{t("generator.chequesLabel")}</dt>
          <dd data-testid="plan-count">{schedule.rows.length}</dd>
          <dt className="text-fg-muted">{t("generator.totalLabel")}</dt>
          <dd>{ltr(`${formatAmountText(schedule.total)} ${currency}`)}</dd>
          {firstRow && (
            <>
              <dt className="text-fg-muted">{t("generator.first")}</dt>
              <dd>{ltr(formatDayText(firstRow.date))}</dd>
              <dt className="text-fg-muted">{t("generator.last")}</dt>
              <dd>{ltr(formatDayText(lastRow!.date))}</dd>
            </>
          )}
        </dl>
        <ul className="mt-2 text-sm">
          {series.map((item, index) => {
            const count = schedule.rows.filter((row) => row.sourceId === seriesSourceId(item, index + 1)).length;
            const amount = parseAmount(String(item.amount)).amount;
            return (
              <li key={item.id}>
                {ltr(`${seriesLetter(index)} · ${count} × ${amount ? formatAmountText(amount) : "—"}`)}
              </li>
            );
          })}
        </ul>
        {line.ticks.length > 0 && (
          <div className="relative mt-4 h-8" dir="ltr" aria-hidden="true">
            <div className="absolute inset-x-0 top-2 h-px bg-border-strong" />
            {line.ticks.map((tick, i) => (
              <span key={i} className={`absolute top-0 h-4 w-px ${tick.marked ? "bg-accent" : "bg-fg-muted"}`} style={{ left: `${tick.at}%` }} />
            ))}
            {line.years.map((year) => (
              <span key={year.year} className="absolute top-4 text-xs text-fg-muted" style={{ left: `${year.at}%` }}>
                {year.year}
              </span>
            ))}
          </div>
        )}
      </SectionCard>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Checkbox checked={numbered} onChange={(checked) => batchStore.getState().set({ numbered: checked })} label={t("generator.numbered")} />
        <span className="text-sm text-fg-muted">{t("generator.overrideHint")}</span>
        <div className="flex gap-2">
          <Button onClick={() => batchStore.getState().set({ step: 0 })}>{t("mapping.back")}</Button>
          <Button variant="primary" disabled={!canCreate} onClick={() => void create()}>
            {t("generator.create", { count: schedule.rows.length })}
          </Button>
        </div>
      </div>
    </div>
  );
}
