/**
 * The stored life of the one cheque on the fill screen: a draft written, marked as sent, when
 * printing starts, turned into "printed" only when the user says it came out right, turned into
 * "exported_pdf" by a saved PDF, and removed when the user moves on without confirming. A draft
 * the user never answered for (the program ended while it asked) stays, marked as sent.
 */
import type { ChequesRepo, PrintedLanguage } from "@/app/data/repos";
import type { SentMark } from "@/app/data/repos/cheques";
import type { ChequeJob } from "@/app/model/cheque";

export const CONFIRMED_BEFORE_SENT = "fill: a cheque was confirmed before it was sent";

/** What the print dialog is given for the one cheque of this screen. */
export interface FillPrintPart {
  labels: string[];
  /** Saves the draft, marked as sent to `printerName`'s printer, and answers its job. */
  prepare(printerName: string): Promise<ChequeJob[]>;
  confirm(goodCount: number, printerName: string): Promise<void>;
  /** Nothing came out (the send failed, or the user said so): the draft is an ordinary one again. */
  release(): Promise<void>;
}

export interface FillCheque {
  job: ChequeJob;
  templateId: string;
  language: PrintedLanguage;
}

export interface ChequeDraftDeps {
  cheques: Pick<ChequesRepo, "get" | "create" | "updateDraft" | "markExported" | "removeDrafts" | "setStatus" | "releaseSent">;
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

  /**
   * Writes the draft with its sent mark before anything reaches the printer: should the program
   * end before the user answers, the cheque stays known as sent, and the duplicate checks count it.
   */
  async function save(cheque: FillCheque, sent: SentMark): Promise<ChequeJob> {
    const { job, templateId, language } = cheque;
    const existing = draftId === null ? null : await deps.cheques.get(draftId);
    if (existing?.status === "draft") {
      await deps.cheques.updateDraft(existing.id, { values: job.values, snapshot: job.snapshot, language }, sent);
      return { ...job, chequeId: existing.id };
    }
    const created = await deps.cheques.create({ batchId: null, templateId, snapshot: job.snapshot, values: job.values, serialNo: null, status: "draft", language, sent });
    hold(created.id);
    return { ...job, chequeId: created.id };
  }

  return {
    current: () => draftId,

    printPart(label, cheque) {
      let sent: { job: ChequeJob & { chequeId: string }; cheque: FillCheque } | null = null;
      return {
        labels: [label],
        async prepare(printerName) {
          const taken = cheque();
          const job = await save(taken, { at: deps.nowIso(), printerName });
          sent = { job: { ...job, chequeId: job.chequeId as string }, cheque: taken };
          return [job];
        },
        async release() {
          if (sent === null) return;
          try {
            await deps.cheques.releaseSent([sent.job.chequeId]);
          } catch (error) {
            // It stays marked as sent: the duplicate checks go on counting it, which errs on the safe side.
            console.warn("fill: could not mark the unprinted cheque ready again", error);
          }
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
        // Only a cheque that is still a draft is removed: one printed or exported meanwhile stays,
        // and so does one at the printer still waiting for its answer.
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
