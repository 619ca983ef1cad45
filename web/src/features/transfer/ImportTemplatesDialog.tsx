import { Fragment, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { bankNameIn, bankTileProps, findBank } from "@/app/banks";
import type { Template } from "@/app/model/template";
import { BankAvatar, Button, Checkbox, Modal, SegmentedControl, Spinner, ToneTag } from "@/app/ui";
import { normalisedName } from "./import/names";
import { DEFAULT_CHOICE, importChoices, planImport, savedCount, type ImportCandidate, type ImportChoice, type ImportPlanItem } from "./import/plan";
import type { ImportFile, ImportProblem } from "./import/readImportFiles";
import { fileProblemKey } from "./problemText";

export interface ImportTemplatesDialogProps {
  open: boolean;
  /** Null while the picked files are read. */
  files: readonly ImportFile[] | null;
  existing: readonly Template[];
  busy: boolean;
  onClose: () => void;
  onImport: (plan: ImportPlanItem[]) => void;
}

interface Choices {
  /** The candidates these choices were made for: new candidates start again from the defaults. */
  candidates: readonly ImportCandidate[];
  ticked: ReadonlySet<string>;
  choices: Readonly<Record<string, ImportChoice>>;
  applyAll: boolean;
  shared: ImportChoice;
}

const fresh = (candidates: readonly ImportCandidate[]): Choices => ({
  candidates,
  ticked: new Set(candidates.map((candidate) => candidate.key)),
  choices: {},
  applyAll: false,
  shared: DEFAULT_CHOICE,
});

/** A newer file is the user's to fix by updating; every other problem is the file's own. */
const problemTone = (problem: ImportProblem) => (problem === "newer_version" ? "warning" : "danger");

const NO_CANDIDATES: readonly ImportCandidate[] = [];

export function ImportTemplatesDialog({ open, files, existing, busy, onClose, onImport }: ImportTemplatesDialogProps) {
  const { t, i18n } = useTranslation("transfer");
  const candidates = useMemo(() => files?.flatMap((file) => file.candidates) ?? NO_CANDIDATES, [files]);
  const [state, setState] = useState(() => fresh(candidates));
  const current = state.candidates === candidates ? state : fresh(candidates);
  if (current !== state) setState(current);

  const existingNames = useMemo(() => new Set(existing.map((template) => normalisedName(template.name))), [existing]);
  const clashKeys = candidates
    .filter((candidate) => current.ticked.has(candidate.key) && existingNames.has(normalisedName(candidate.template.name)))
    .map((candidate) => candidate.key);
  const applying = current.applyAll && clashKeys.length > 1;
  const choiceOf = (key: string): ImportChoice => (applying ? current.shared : (current.choices[key] ?? DEFAULT_CHOICE));
  const plan = planImport(candidates, current.ticked, choiceOf, existing);
  const planOf = new Map(plan.map((item) => [item.candidate.key, item]));
  const count = savedCount(plan);

  const update = (change: Partial<Choices>) => setState({ ...current, ...change });
  const tick = (key: string, on: boolean) => {
    const ticked = new Set(current.ticked);
    if (on) ticked.add(key);
    else ticked.delete(key);
    update({ ticked });
  };
  const choose = (key: string, choice: ImportChoice) =>
    update({ choices: { ...current.choices, [key]: choice }, ...(applying ? { shared: choice } : {}) });
  const setApplyAll = (on: boolean) => {
    const first = clashKeys[0];
    update({ applyAll: on, ...(on && first !== undefined ? { shared: current.choices[first] ?? DEFAULT_CHOICE } : {}) });
  };
  const close = () => {
    if (!busy) onClose();
  };
  const language = i18n.language;

  return (
    <Modal
      open={open}
      size="lg"
      title={t("import.title")}
      onClose={close}
      dismissible={!busy}
      footer={
        <>
          <Button variant="secondary" disabled={busy} onClick={close}>
            {t("import.cancel")}
          </Button>
          <Button variant="primary" loading={busy} disabled={busy || files === null || count === 0} onClick={() => onImport(plan)}>
            {count === 0 ? t("import.noneTicked") : t("import.submit", { count })}
          </Button>
        </>
      }
    >
      <div data-import-dialog="" aria-busy={busy || files === null || undefined} className="flex flex-col gap-4">
        <p className="text-fg-muted">{t("import.intro")}</p>
        {files === null ? (
          <div className="flex items-center gap-2 py-6 text-fg-muted" role="status">
            <Spinner size="sm" />
            <span>{t("import.reading")}</span>
          </div>
        ) : (
          <>
            {clashKeys.length > 1 && <Checkbox checked={current.applyAll} onChange={setApplyAll} label={t("import.applyAll")} disabled={busy} />}
            {files.map((file, index) => (
              <section key={index} data-import-file={file.problem ?? "ok"} className="flex flex-col gap-2 rounded border border-border p-3">
                <h3 className="truncate font-semibold">
                  <bdi>{file.name}</bdi>
                </h3>
                {file.problem !== null && (
                  <ToneTag tone={problemTone(file.problem)} className="self-start">
                    <span data-problem-tone={problemTone(file.problem)}>{t(fileProblemKey(file.problem))}</span>
                  </ToneTag>
                )}
                {file.legacy && <p className="text-xs text-fg-muted">{t("import.legacy")}</p>}
                {file.candidates.map((candidate) => (
                  <CandidateRow
                    key={candidate.key}
                    candidate={candidate}
                    item={planOf.get(candidate.key) ?? null}
                    ticked={current.ticked.has(candidate.key)}
                    choice={choiceOf(candidate.key)}
                    language={language}
                    busy={busy}
                    onTick={(on) => tick(candidate.key, on)}
                    onChoose={(choice) => choose(candidate.key, choice)}
                  />
                ))}
              </section>
            ))}
          </>
        )}
      </div>
    </Modal>
  );
}

interface CandidateRowProps {
  candidate: ImportCandidate;
  item: ImportPlanItem | null;
  ticked: boolean;
  choice: ImportChoice;
  language: string;
  busy: boolean;
  onTick: (on: boolean) => void;
  onChoose: (choice: ImportChoice) => void;
}

function CandidateRow({ candidate, item, ticked, choice, language, busy, onTick, onChoose }: CandidateRowProps) {
  const { t } = useTranslation("transfer");
  const { template } = candidate;
  const bank = findBank(template.bankName);
  const bankName = bank ? bankNameIn(bank, language) : template.bankName;
  const renamed = item !== null && item.action === "add" && item.name !== template.name;
  return (
    <div data-import-candidate={candidate.key} className="flex flex-col gap-2 rounded bg-surface-2/60 px-2 py-1.5">
      <Checkbox
        checked={ticked}
        onChange={onTick}
        disabled={busy}
        label={
          <span className="flex min-w-0 items-center gap-2">
            <BankAvatar {...bankTileProps(template, null, "sm")} />
            <span className="flex min-w-0 flex-col">
              <span className="truncate font-medium">
                <bdi>{template.name}</bdi>
              </span>
              <span className="truncate text-xs text-fg-muted">
                {[bankName, t("import.fields", { count: template.fields.length }), t("import.size", { w: template.widthMm, h: template.heightMm })]
                  .filter((part) => part !== "")
                  .map((part, i) => (
                    <Fragment key={i}>
                      {i > 0 && " · "}
                      <bdi>{part}</bdi>
                    </Fragment>
                  ))}
              </span>
            </span>
          </span>
        }
      />
      {item?.conflict ? (
        <div data-conflict={choice} className="flex flex-col gap-1.5 border-s-2 border-warning ps-3">
          <p>{t("import.clash", { name: `\u2068${template.name}\u2069` })}</p>
          <SegmentedControl
            size="sm"
            ariaLabel={t("import.choiceLabel", { name: `\u2068${template.name}\u2069` })}
            value={choice}
            disabled={busy}
            onChange={onChoose}
            options={importChoices.map((value) => ({ value, label: t(`import.choices.${value}`) }))}
          />
          <p className="text-xs text-fg-muted">
            {choice === "skip"
              ? t("import.hints.skip")
              : item.action === "replace"
                ? t("import.hints.replace")
                : t("import.hints.savedAs", { name: `\u2068${item.name}\u2069` })}
          </p>
        </div>
      ) : (
        renamed && <p className="ps-6 text-xs text-fg-muted">{t("import.hints.savedAs", { name: `\u2068${item.name}\u2069` })}</p>
      )}
    </div>
  );
}
