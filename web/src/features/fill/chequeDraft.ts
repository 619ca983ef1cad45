/**
 * The stored life of the one cheque on the fill screen: a draft written when printing starts,
 * turned into "printed" only when the user says it came out right, turned into "exported_pdf"
 * by a saved PDF, and removed when the user moves on without confirming.
 */
import type { ChequesRepo, PrintedLanguage } from "@/app/data/repos";
import type { ChequeJob } from "@/app/model/cheque";

export const CONFIRMED_BEFORE_SENT = "fill: a cheque was confirmed before it was sent";

/** What the print dialog is given for the one cheque of this screen. */
export interface FillPrintPart {
  labels: string[];
  prepare(): Promise<ChequeJob[]>;
  confirm(goodCount: number, printerName: string): Promise<void>;
}

export interface FillCheque {
  job: ChequeJob;
  templateId: string;
  language: PrintedLanguage;
}

export interface ChequeDraftDeps {
  cheques: Pick<ChequesRepo, "get" | "create" | "updateDraft" | "markExported" | "removeDrafts" | "setStatus">;
  touchPayees(names: readonly string[]): Promise<void>;
  nowIso(): string;
  /** A print was recorded: the duplicate check must run again. */
  onPrinted(): void;
}

export interface ChequeDraft {
  /** The id of the current draft, if any. */
  current(): string | null;
  /** The print part for this cheque; `cheque` is read when the dialog prepares it. */
  printPart(label: string, cheque: () => FillCheque): FillPrintPart;
  /** Records a saved PDF of the cheque at `path`. */
  recordExport(cheque: FillCheque, path: string): Promise<void>;
  /** Removes the draft left behind, if it is still a draft; failures are logged. */
  drop(): Promise<void>;
  /** Calls `listener` whenever the screen comes to hold a draft or stops holding one. */
  subscribe(listener: (held: boolean) => void): () => void;
}

export function createChequeDraft(deps: ChequeDraftDeps): ChequeDraft {
  let draftId: string | null = null;
  const listeners = new Set<(held: boolean) => void>();
  /** The draft the screen holds from now on; listeners hear when that starts or stops. */
  const hold = (next: string | null) => {
    const changed = (draftId === null) !== (next === null);
    draftId = next;
    if (changed) for (const listener of listeners) listener(next !== null);
  };

  async function save(cheque: FillCheque): Promise<ChequeJob> {
    const { job, templateId, language } = cheque;
    const existing = draftId === null ? null : await deps.cheques.get(draftId);
    if (existing?.status === "draft") {
      await deps.cheques.updateDraft(existing.id, { values: job.values, snapshot: job.snapshot, language });
      return { ...job, chequeId: existing.id };
    }
    const created = await deps.cheques.create({ batchId: null, templateId, snapshot: job.snapshot, values: job.values, serialNo: null, status: "draft", language });
    hold(created.id);
    return { ...job, chequeId: created.id };
  }

  return {
    current: () => draftId,

    printPart(label, cheque) {
      let sent: { job: ChequeJob & { chequeId: string }; cheque: FillCheque } | null = null;
      return {
        labels: [label],
        async prepare() {
          const taken = cheque();
          const job = await save(taken);
          sent = { job: { ...job, chequeId: job.chequeId as string }, cheque: taken };
          return [job];
        },
        async confirm(goodCount, printerName) {
          if (goodCount < 1) return;
          if (sent === null) throw new Error(CONFIRMED_BEFORE_SENT);
          const { job, cheque: saved } = sent;
          const printed = { printedAt: deps.nowIso(), printerName };
          const stored = await deps.cheques.get(job.chequeId);
          if (stored?.status === "draft") {
            await deps.cheques.setStatus(stored.id, "printed", printed);
          } else if (stored?.status !== "printed" && stored?.status !== "reprinted") {
            // The draft went meanwhile (removed, or exported): what was printed is still recorded.
            await deps.cheques.create({
              batchId: null,
              templateId: saved.templateId,
              snapshot: job.snapshot,
              values: job.values,
              serialNo: null,
              status: "printed",
              printedAt: printed.printedAt,
              printerName,
              language: saved.language,
            });
          }
          if (draftId === job.chequeId) hold(null);
          deps.onPrinted();
          await deps.touchPayees([job.values.payee]);
        },
      };
    },

    async recordExport({ job, templateId, language }, path) {
      const id = draftId;
      if (id !== null && (await deps.cheques.markExported(id, path, { values: job.values, snapshot: job.snapshot, language }))) {
        if (draftId === id) hold(null);
      } else {
        await deps.cheques.create({ batchId: null, templateId, snapshot: job.snapshot, values: job.values, serialNo: null, status: "exported_pdf", outputPath: path, language });
      }
      await deps.touchPayees([job.values.payee]);
    },

    async drop() {
      const left = draftId;
      hold(null);
      if (left === null) return;
      try {
        // Only a cheque that is still a draft is removed: one printed or exported meanwhile stays.
        await deps.cheques.removeDrafts([left]);
      } catch (error) {
        console.warn("fill: could not remove the draft", error);
      }
    },

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
