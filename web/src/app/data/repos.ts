import type { DbClient } from "./dbClient";
import { createAssetsRepo, type AssetsRepo } from "./repos/assets";
import { createBatchesRepo, type BatchesRepo } from "./repos/batches";
import { createChequesRepo, type ChequesRepo } from "./repos/cheques";
import { createHistoryRepo, type HistoryRepo } from "./repos/history";
import { createPayeesRepo, type PayeesRepo } from "./repos/payees";
import { createPrintAdjustmentsRepo, type PrintAdjustmentsRepo } from "./repos/printAdjustments";
import { createPrinterProfilesRepo, type PrinterProfilesRepo } from "./repos/printerProfiles";
import { createPrinterSetupRepo, type PrinterSetupRepo } from "./repos/printerSetup";
import { createSettingsRepo, type SettingsRepo } from "./repos/settings";
import { systemClock, type Clock } from "./repos/shared";
import { createTemplatesRepo, type TemplatesRepo } from "./repos/templates";

export type { AssetKind, AssetRecord, AssetsRepo } from "./repos/assets";
export type { BatchRecord, BatchSource, BatchesRepo } from "./repos/batches";
export type { ChequeFilters, ChequeRecord, ChequesRepo, NewCheque, PrintedLanguage } from "./repos/cheques";
export type { BatchSummary, HistoryEntry, HistoryQuery, HistoryRepo, HistoryScope, HistoryTotals } from "./repos/history";
export type { PayeeRecord, PayeesRepo } from "./repos/payees";
export type { PrintAdjustment, PrintAdjustmentsRepo } from "./repos/printAdjustments";
export type { PrinterProfile, PrinterProfilesRepo } from "./repos/printerProfiles";
export type { PrinterFace, PrinterSetup, PrinterSetupRepo } from "./repos/printerSetup";
export type { SettingsRepo } from "./repos/settings";
export type { TemplatesRepo } from "./repos/templates";
export type { Clock } from "./repos/shared";
export { buildHistoryWhere, doneTime } from "./repos/history";
export { emptyPrinterSetup } from "./repos/printerSetup";
export { templateFromRow } from "./repos/templates";

/** Every repository, each a plain object of asynchronous operations on the one database client. */
export interface Repos {
  templates: TemplatesRepo;
  assets: AssetsRepo;
  payees: PayeesRepo;
  batches: BatchesRepo;
  cheques: ChequesRepo;
  history: HistoryRepo;
  printerProfiles: PrinterProfilesRepo;
  printAdjustments: PrintAdjustmentsRepo;
  printerSetup: PrinterSetupRepo;
  settings: SettingsRepo;
}

export function createRepos(db: DbClient, clock: Clock = systemClock): Repos {
  return {
    templates: createTemplatesRepo(db),
    assets: createAssetsRepo(db, clock),
    payees: createPayeesRepo(db, clock),
    batches: createBatchesRepo(db, clock),
    cheques: createChequesRepo(db, clock),
    history: createHistoryRepo(db),
    printerProfiles: createPrinterProfilesRepo(db),
    printAdjustments: createPrintAdjustmentsRepo(db, clock),
    printerSetup: createPrinterSetupRepo(db, clock),
    settings: createSettingsRepo(db),
  };
}
