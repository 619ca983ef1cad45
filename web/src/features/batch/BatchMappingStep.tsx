/** The second step for a sheet: where the table is, and which column fills what. */
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import {
  Badge,
  Button,
  Checkbox,
  FormField,
  IsolatedText,
  NoticeBanner,
  PageHeader,
  SectionCard,
  SegmentedControl,
  Select,
  Spinner,
  TextInput,
  TruncatedText,
  useToast,
} from "@/app/ui";
import { BatchStepHeader } from "./BatchStepHeader";
import { batchStore } from "./batchStore";
import { BatchDefaultsFields } from "./BatchDefaultsFields";
import type { DateOrder } from "./dateText";
import { countDataRows, extractRows } from "./extractRows";
import {
  assignColumn,
  autoMapColumns,
  batchFields,
  batchTargets,
  loadRememberedMapping,
  mappingToRemember,
  restoreMapping,
  saveRememberedMapping,
  targetKinds,
  type RememberedMapping,
} from "./mapping";
import { noticeTexts } from "./noticeTexts";
import { readWorkbookSheet, reviewExtraction } from "./sourceRead";
import { cellText, columnLetters, type ImportedSheet } from "./sheets/sheet";
import { parseRangeText, rangeLabel, type TableRange } from "./tableRange";
import { targetLabel } from "./targetLabel";
import { groupedNumber, truncationNotice } from "./truncationNotice";
import { effectiveLanguage } from "@/app/i18n/languages";

const PREVIEW_ROWS = 8;

/** A count inside a sentence: grouped, Latin digits, kept in its own order. */
const NOT_USED = "";

function headerTexts(sheet: ImportedSheet, range: TableRange): string[] {
  const texts: string[] = [];
  for (let c = range.firstCol; c <= range.lastCol; c++) texts.push(cellText(sheet.cells[range.headerRow]?.[c]));
  return texts;
}

/** The first two non-empty values of a column's first two data rows. */
function samples(sheet: ImportedSheet, range: TableRange, col: number): string {
  const values: string[] = [];
  for (let r = range.firstDataRow; r <= Math.min(range.lastDataRow, range.firstDataRow + 1); r++) {
    const text = cellText(sheet.cells[r]?.[col]);
    if (text !== "") values.push(text);
  }
  // Each value is isolated: a row of names in both scripts keeps its order and its dots.
  return values.map((value) => `\u2068${value}\u2069`).join(" · ");
}

export function BatchMappingStep({ template }: { template: Template }) {
  const { t, i18n } = useTranslation(["batch", "common"]);
  const lang: "ar" | "en" = effectiveLanguage(i18n.language);
  const state = batchStore();
  const { workbook, sheetIndex, range, mapping, dateOrder, roundTo, sourceName } = state;
  const sheet = workbook?.sheets[sheetIndex] ?? null;
  const [rangeText, setRangeText] = useState(range ? rangeLabel(range) : "");
  const [rangeInvalid, setRangeInvalid] = useState(false);
  const [remember, setRemember] = useState(true);
  const [remembered, setRemembered] = useState<RememberedMapping | null | undefined>(undefined);
  const [readingSheet, setReadingSheet] = useState(false);
  const toast = useToast();

  const targets = useMemo(() => batchTargets(template), [template]);
  const headers = useMemo(() => (sheet && range ? headerTexts(sheet, range) : []), [sheet, range]);
  const auto = useMemo(() => autoMapColumns(headers, targets), [headers, targets]);

  useEffect(() => {
    let live = true;
    loadRememberedMapping(getServices().repos.settings, template.id).then(
      (found) => live && setRemembered(found),
      (error: unknown) => {
        console.warn("batch: could not read the remembered columns", error);
        if (live) setRemembered(null);
      },
    );
    return () => {
      live = false;
    };
  }, [template.id]);

  // An empty mapping is filled from the automatic guess and what was remembered for the template.
  // Until then no column can be chosen: a choice made first would stand for the whole mapping (it
  // is no longer empty), every other column would stay unused, and that would be remembered.
  const filling = range !== null && Object.keys(mapping).length === 0;
  useEffect(() => {
    if (remembered === undefined || !range || Object.keys(mapping).length > 0) return;
    batchStore.getState().set({ mapping: restoreMapping(auto, remembered, headers) });
  }, [remembered, range, mapping, auto, headers]);

  useEffect(() => {
    setRangeText(range ? rangeLabel(range) : "");
    setRangeInvalid(false);
  }, [range]);

  const kinds = useMemo(() => targetKinds(targets), [targets]);
  // The rows are read only when the review is asked for: a sheet of 200,000 rows is not read again
  // for every column the user maps.
  const rowCount = useMemo(() => (sheet && range ? countDataRows(sheet, range) : 0), [sheet, range]);
  const amountMapped = mapping.amount !== null && mapping.amount !== undefined;

  const typeRange = (text: string) => {
    setRangeText(text);
    const parsed = parseRangeText(text);
    setRangeInvalid(parsed === null);
    if (parsed) batchStore.getState().set({ range: parsed, mapping: {} });
  };

  const chooseSheet = async (value: string) => {
    setReadingSheet(true);
    const failure = await readWorkbookSheet(Number(value));
    setReadingSheet(false);
    if (failure) toast.show({ tone: "danger", title: t(failure.title), body: t(failure.body, failure.values), durationMs: 0 });
  };
  const truncated = workbook?.issues.find((issue) => issue.code === "sheet-truncated" && issue.sheet === sheet?.name);

  const setColumn = (column: number, target: string) => {
    if (filling) return;
    batchStore.getState().set({ mapping: assignColumn(mapping, column, target === NOT_USED ? null : target) });
  };

  const review = async () => {
    if (!sheet || !range) return;
    const extraction = extractRows(sheet, range, mapping, { kinds, dateOrder, roundTo });
    if (remember) {
      await saveRememberedMapping(getServices().repos.settings, template.id, mappingToRemember(mapping, auto, headers)).catch((error: unknown) =>
        console.warn("batch: could not remember the columns", error),
      );
    }
    await reviewExtraction(extraction);
  };

  const targetOptions = [{ value: NOT_USED, label: t("mapping.notUsed") }, ...targets.map((target) => ({ value: target.key, label: targetLabel(t, template, target.key, lang) }))];
  const columnTarget = (column: number) => Object.entries(mapping).find(([, value]) => value === column)?.[0] ?? NOT_USED;
  const unfilledFields = batchFields(template).filter((field) => {
    const column = mapping[`field:${field.id}`];
    return column === null || column === undefined;
  });
  const hasPayee = template.fields.some((field) => field.type === "payee" && !field.hidden);
  const payeeMapped = mapping.payee !== null && mapping.payee !== undefined;

  const columns: number[] = [];
  if (range) for (let c = range.firstCol; c <= range.lastCol; c++) columns.push(c);
  const previewRows: number[] = [];
  if (range) for (let r = range.firstDataRow; r <= Math.min(range.lastDataRow, range.firstDataRow + PREVIEW_ROWS - 1); r++) previewRows.push(r);
  const dataRowCount = range ? range.lastDataRow - range.firstDataRow + 1 : 0;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto" data-testid="batch-mapping">
      <BatchStepHeader>
        <PageHeader title={t("mapping.title")} subtitle={t("mapping.subtitle")} />
      </BatchStepHeader>
      <div className="flex flex-col gap-2">
        <IsolatedText text={sourceName ?? ""} className="font-medium" />
        {range ? (
          <p data-testid="batch-table-found">{t("mapping.found", { range: `\u2066${rangeLabel(range)}\u2069`, count: dataRowCount, rows: groupedNumber(dataRowCount) })}</p>
        ) : (
          <NoticeBanner tone="warning" body={t("mapping.noTable")} placement="inline" />
        )}
        {truncated?.code === "sheet-truncated" && (
          <NoticeBanner tone="warning" body={truncationNotice(t, truncated)} placement="inline" />
        )}
        {noticeTexts(t, state.notices, true).map((notice, i) => (
          <Badge key={i} tone={notice.tone}>
            {notice.text}
          </Badge>
        ))}
      </div>
      <SectionCard>
        <div className="flex flex-wrap items-end gap-4">
          <FormField label={t("mapping.range")} htmlFor="batch-range" hint={t("mapping.rangeHint")} error={rangeInvalid ? " " : undefined}>
            <TextInput id="batch-range" value={rangeText} onChange={typeRange} invalid={rangeInvalid} dir="ltr" className="w-40" />
          </FormField>
          {workbook && workbook.sheets.length > 1 && (
            <FormField label={t("mapping.sheet")} htmlFor="batch-sheet">
              <Select
                id="batch-sheet"
                value={String(sheetIndex)}
                onChange={(value) => void chooseSheet(value)}
                disabled={readingSheet}
                options={workbook.sheets.map((s, i) => ({ value: String(i), label: s.name }))}
              />
            </FormField>
          )}
          {readingSheet && (
            <span className="flex items-center gap-2 pb-2 text-sm text-fg-muted">
              <Spinner size="sm" />
              {t("source.reading")}
            </span>
          )}
        </div>
        {sheet && range && (
          <div className="mt-3 overflow-auto">
            <table className="min-w-full text-sm" aria-label={t("mapping.previewLabel")}>
              <thead>
                <tr>
                  <th className="px-2 py-1 text-start text-fg-muted">{t("mapping.sheetRow")}</th>
                  {columns.map((c, i) => (
                    <th key={c} className="max-w-64 px-2 py-1 text-start">
                      <TruncatedText text={`${columnLetters(c)} · ${headers[i] || t("mapping.blank")}`} dir="inherit">
                        {columnLetters(c)} · <bdi>{headers[i] || t("mapping.blank")}</bdi>
                      </TruncatedText>
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {previewRows.map((r) => (
                  <tr key={r} className="border-t border-border">
                    <td className="px-2 py-1 tabular-nums text-fg-muted">{r + 1}</td>
                    {columns.map((c) => (
                      <td key={c} className="max-w-64 px-2 py-1">
                        <TruncatedText text={cellText(sheet.cells[r]?.[c])} />
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </SectionCard>
      {sheet && range && (
        <SectionCard title={t("mapping.title")}>
          {!amountMapped && !filling && <NoticeBanner tone="warning" body={t("mapping.chooseAmount")} placement="inline" />}
          <ul className="flex flex-col divide-y divide-border">
            {columns.map((c, i) => {
              const letters = columnLetters(c);
              const target = columnTarget(i);
              return (
                <li key={c} className="flex flex-wrap items-center gap-3 py-2">
                  <div className="min-w-0 flex-1">
                    <div className="font-medium">
                      {letters} · <bdi>{headers[i] || t("mapping.blank")}</bdi>
                    </div>
                    <TruncatedText text={samples(sheet, range, c)} dir="inherit" className="text-sm text-fg-muted" />
                  </div>
                  <Select
                    id={`batch-column-${letters}`}
                    ariaLabel={t("mapping.columnSelect", { column: letters })}
                    value={target}
                    onChange={(value) => setColumn(i, value)}
                    options={targetOptions}
                    disabled={filling}
                    className="w-52"
                  />
                  <Badge tone={target === NOT_USED ? "neutral" : "success"}>{target === NOT_USED ? t("mapping.notUsed") : t("mapping.matched")}</Badge>
                </li>
              );
            })}
          </ul>
          <div className="mt-3 flex flex-wrap items-center gap-4">
            <FormField label={t("mapping.dateOrder")}>
              <SegmentedControl<DateOrder>
                ariaLabel={t("mapping.dateOrder")}
                value={dateOrder}
                onChange={(value) => batchStore.getState().set({ dateOrder: value })}
                options={[
                  { value: "DMY", label: t("mapping.dmy") },
                  { value: "MDY", label: t("mapping.mdy") },
                ]}
              />
            </FormField>
            <Checkbox
              checked={roundTo === "pounds"}
              onChange={(checked) => batchStore.getState().set({ roundTo: checked ? "pounds" : "piastres" })}
              label={t("mapping.roundPounds")}
            />
            <Checkbox checked={remember} onChange={setRemember} label={t("mapping.remember")} />
          </div>
          <p className="mt-2 text-sm text-fg-muted">{t("mapping.formulaHint")}</p>
        </SectionCard>
      )}
      {((hasPayee && !payeeMapped) || unfilledFields.length > 0) && (
        <SectionCard title={t("mapping.defaultsTitle")}>
          <p className="mb-2 text-sm text-fg-muted">{t("mapping.defaultsBody")}</p>
          <BatchDefaultsFields template={template} payee={hasPayee && !payeeMapped} fields={unfilledFields} idPrefix="batch-mapping-default" />
        </SectionCard>
      )}
      <div className="flex justify-between gap-2">
        <Button onClick={() => batchStore.getState().set({ step: 0 })}>{t("mapping.back")}</Button>
        <Button variant="primary" disabled={rowCount === 0 || !amountMapped} onClick={() => void review()}>
          {t("mapping.review", { count: rowCount })}
        </Button>
      </div>
    </div>
  );
}

