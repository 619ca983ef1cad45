/**
 * The history's filters, page count and tab as they live in the page address, and the query the
 * repository answers for them. Everything here is plain data over `URLSearchParams`.
 */
import type { HistoryQuery } from "@/app/data/repos/history";
import type { ChequeStatus } from "@/app/model/cheque";
import { parseIsoDate } from "@/app/model/dates";
import { amountFromText } from "@/app/model/money";

export interface HistoryFilters {
  search: string;
  chequeFrom: string;
  chequeTo: string;
  doneFrom: string;
  doneTo: string;
  templateId: string;
  status: string;
  language: string;
  amountMin: string;
  amountMax: string;
}

export type FilterName = keyof HistoryFilters;
export type FilterChanges = Partial<HistoryFilters>;

export const HISTORY_BATCH_PAGE = 60;
export const HISTORY_CHEQUE_PAGE = 100;
export const MAX_HISTORY_PAGES = 1000;

/** The address key of each filter. */
export const filterKeys: Readonly<Record<FilterName, string>> = {
  search: "q",
  chequeFrom: "cf",
  chequeTo: "ct",
  doneFrom: "df",
  doneTo: "dt",
  templateId: "tpl",
  status: "st",
  language: "lang",
  amountMin: "min",
  amountMax: "max",
};

export const filterNames = Object.keys(filterKeys) as FilterName[];

export const defaultFilters: Readonly<HistoryFilters> = Object.freeze({
  search: "",
  chequeFrom: "",
  chequeTo: "",
  doneFrom: "",
  doneTo: "",
  templateId: "",
  status: "all",
  language: "",
  amountMin: "",
  amountMax: "",
});

export const statusFilters = ["all", "printed", "reprinted", "exported", "draft", "void"] as const;
export type StatusFilter = (typeof statusFilters)[number];

export const languageFilters = ["ar", "en", "mixed"] as const;

/** The statuses each status filter stands for; "all" sets no condition. */
const statusesOf: Readonly<Record<Exclude<StatusFilter, "all">, readonly ChequeStatus[]>> = {
  printed: ["printed", "reprinted"],
  reprinted: ["reprinted"],
  exported: ["exported_pdf"],
  draft: ["draft"],
  void: ["void"],
};

const isOneOf = <T extends string>(list: readonly T[], value: string): value is T => (list as readonly string[]).includes(value);
const validDate = (text: string) => (parseIsoDate(text) ? text : "");

/** The filters an address holds; what it holds out of range reads as the default. */
export function readFilters(params: URLSearchParams): HistoryFilters {
  const get = (name: FilterName) => params.get(filterKeys[name]) ?? "";
  const status = get("status");
  const language = get("language");
  return {
    search: get("search"),
    chequeFrom: validDate(get("chequeFrom")),
    chequeTo: validDate(get("chequeTo")),
    doneFrom: validDate(get("doneFrom")),
    doneTo: validDate(get("doneTo")),
    templateId: get("templateId"),
    status: isOneOf(statusFilters, status) ? status : "all",
    language: isOneOf(languageFilters, language) ? language : "",
    amountMin: get("amountMin"),
    amountMax: get("amountMax"),
  };
}

export type HistoryTab = "batches" | "single";

export const readTab = (params: URLSearchParams): HistoryTab => (params.get("tab") === "single" ? "single" : "batches");

/** The number of pages shown: a base-10 whole number clamped to 1..MAX_HISTORY_PAGES, else 1. */
export function readPages(params: URLSearchParams): number {
  const pages = Number.parseInt(params.get("n") ?? "", 10);
  if (!Number.isFinite(pages)) return 1;
  return Math.min(MAX_HISTORY_PAGES, Math.max(1, pages));
}

/**
 * The address after changing filters: every filter key takes the value of the filters read from
 * `params` overlaid with the changes, dropped when it is the default or empty; "n" is dropped too,
 * so the list starts again at its first page.
 */
export function paramsWithFilters(params: URLSearchParams, changes: FilterChanges): URLSearchParams {
  const next = new URLSearchParams(params);
  const filters = { ...readFilters(params), ...changes };
  for (const name of filterNames) {
    const value = filters[name];
    if (value === "" || value === defaultFilters[name]) next.delete(filterKeys[name]);
    else next.set(filterKeys[name], value);
  }
  next.delete("n");
  return next;
}

/** `params` with the typed drafts that differ from what they hold applied as a change; else a copy. */
export function paramsWithDrafts(params: URLSearchParams, drafts: FilterChanges): URLSearchParams {
  const read = readFilters(params);
  const changes = Object.fromEntries(Object.entries(drafts).filter(([name, value]) => value !== read[name as FilterName]));
  return Object.keys(changes).length > 0 ? paramsWithFilters(params, changes) : new URLSearchParams(params);
}

/** Only the filter keys of `params` that are not empty: what travels between the two screens. */
export function filterParamsOnly(params: URLSearchParams): URLSearchParams {
  const only = new URLSearchParams();
  for (const name of filterNames) {
    const value = params.get(filterKeys[name]);
    if (value) only.set(filterKeys[name], value);
  }
  return only;
}

/** The number of filters other than the search that differ from their defaults. */
export const activeFilterCount = (filters: HistoryFilters): number =>
  filterNames.filter((name) => name !== "search" && filters[name] !== defaultFilters[name]).length;

export const anyFilter = (filters: HistoryFilters): boolean => activeFilterCount(filters) > 0 || filters.search.trim() !== "";

/** The start of a calendar day in the computer's local time, as an ISO-8601 UTC time. */
function localDayStart(date: string, plusDays = 0): string | undefined {
  const parts = parseIsoDate(date);
  if (!parts) return undefined;
  const start = new Date(parts.y, parts.m - 1, parts.d + plusDays);
  // `new Date(y, …)` maps years 0..99 onto 1900..1999.
  start.setFullYear(parts.y, parts.m - 1, parts.d + plusDays);
  return start.toISOString();
}

/** A bound as a number, or none when the text is empty or not an amount. */
function amountBound(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const amount = amountFromText(text);
  return amount === null ? undefined : Number(amount);
}

export const isAmountText = (text: string): boolean => text.trim() === "" || amountFromText(text) !== null;

export function historyQueryFromFilters(filters: HistoryFilters): HistoryQuery {
  const query: HistoryQuery = {};
  const search = filters.search.trim();
  if (search) query.search = search;
  if (filters.chequeFrom) query.chequeFrom = filters.chequeFrom;
  if (filters.chequeTo) query.chequeTo = filters.chequeTo;
  if (filters.templateId) query.templateId = filters.templateId;
  if (isOneOf(languageFilters, filters.language)) query.language = filters.language;
  const doneFrom = filters.doneFrom ? localDayStart(filters.doneFrom) : undefined;
  if (doneFrom) query.doneFrom = doneFrom;
  // The start of the next local day, so the whole of the last day is included.
  const doneBefore = filters.doneTo ? localDayStart(filters.doneTo, 1) : undefined;
  if (doneBefore) query.doneBefore = doneBefore;
  if (isOneOf(statusFilters, filters.status) && filters.status !== "all") query.statuses = statusesOf[filters.status];
  const amountMin = amountBound(filters.amountMin);
  if (amountMin !== undefined) query.amountMin = amountMin;
  const amountMax = amountBound(filters.amountMax);
  if (amountMax !== undefined) query.amountMax = amountMax;
  return query;
}
