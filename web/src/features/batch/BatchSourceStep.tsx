/** The first step: the template, and where the rows come from. */
import { CalendarRange, ClipboardPaste, FileSpreadsheet } from "lucide-react";
import { useState, type DragEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Template } from "@/app/model/template";
import { Badge, Button, DropZone, FormField, PageHeader, SelectMenu, Spinner, TextArea, useToast } from "@/app/ui";
import { openedPlan } from "./planStep";
import { newRowId } from "./batchRows";
import { BatchStepHeader } from "./BatchStepHeader";
import { batchStore, type BatchSourceKind } from "./batchStore";
import { readFailureTextKeys, type ReadFailureText } from "./sheets/readSpreadsheet";
import { readDroppedFile, readPastedRows, type SourceFile } from "./sourceRead";
import { browseSpreadsheet } from "./spreadsheetBrowse";
import { todayIso } from "@/app/model/dates";

export const SPREADSHEET_ACCEPT =
  ".xlsx,.xls,.csv,.ods,text/csv,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet,application/vnd.ms-excel";

export interface BatchSourceStepProps {
  templates: readonly Template[];
  template: Template | null;
  onTemplate(id: string): void;
}

interface SourceCardProps {
  icon: ReactNode;
  title: string;
  body: string;
  badge?: string;
  selected: boolean;
  disabled: boolean;
  onClick(): void;
}

function SourceCard({ icon, title, body, badge, selected, disabled, onClick }: SourceCardProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      disabled={disabled}
      onClick={onClick}
      className={`flex min-w-0 flex-1 flex-col items-start gap-1 rounded-lg border p-4 text-start transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${
        selected ? "border-accent bg-surface ring-2 ring-accent" : "border-border bg-surface hover:bg-surface-2"
      }`}
    >
      <span className="flex items-center gap-2 font-medium">
        {icon}
        {title}
      </span>
      <span className="text-sm text-fg-muted">{body}</span>
      {badge && <Badge tone="info">{badge}</Badge>}
    </button>
  );
}

export function BatchSourceStep({ templates, template, onTemplate }: BatchSourceStepProps) {
  const { t } = useTranslation(["batch", "common"]);
  const toast = useToast();
  const sourceKind = batchStore((state) => state.sourceKind);
  const [pasted, setPasted] = useState("");
  const [reading, setReading] = useState(false);
  const chosen = template !== null;

  const showReadFailure = (text: ReadFailureText) => toast.show({ tone: "danger", title: t(text.title), body: t(text.body, text.values), durationMs: 0 });

  const readFile = async (file: SourceFile) => {
    if (!chosen) return;
    batchStore.getState().set({ sourceKind: "file" });
    setReading(true);
    const failure = await readDroppedFile(file);
    setReading(false);
    if (failure) showReadFailure(failure);
  };

  const readPaste = async () => {
    const failure = await readPastedRows(pasted, t("source.pasteName"));
    if (failure) showReadFailure(failure);
  };

  const choose = (kind: BatchSourceKind) => {
    if (kind !== "generator") {
      batchStore.getState().set({ sourceKind: kind });
      return;
    }
    const state = batchStore.getState();
    const plan = openedPlan({ series: state.series, oneOffs: state.oneOffs }, () => newRowId(), todayIso());
    state.set({ sourceKind: "generator", series: plan.series, oneOffs: plan.oneOffs, step: 1 });
  };

  // A file dropped anywhere on the step is read as the file source.
  const onDragOver = (event: DragEvent) => {
    if (chosen && Array.from(event.dataTransfer.types).includes("Files")) event.preventDefault();
  };
  const onDrop = (event: DragEvent) => {
    const file = event.dataTransfer.files[0];
    if (!chosen || !file) return;
    event.preventDefault();
    void readFile(file);
  };

  const options = templates.map((candidate) => ({ value: candidate.id, label: candidate.name }));
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto" onDragOver={onDragOver} onDrop={onDrop} data-testid="batch-source">
      <BatchStepHeader>
        <PageHeader title={t("screen.title")} subtitle={t("screen.subtitle")} />
      </BatchStepHeader>
      <FormField label={t("source.template")} htmlFor="batch-template" className="max-w-md">
        <SelectMenu
          id="batch-template"
          options={options}
          value={template?.id ?? null}
          onChange={onTemplate}
          placeholder={t("source.templatePlaceholder")}
          searchable
        />
      </FormField>
      <div className="flex flex-wrap gap-3">
        <SourceCard
          icon={<FileSpreadsheet size={18} aria-hidden />}
          title={t("source.file.title")}
          body={t("source.file.body")}
          selected={chosen && sourceKind === "file"}
          disabled={!chosen}
          onClick={() => choose("file")}
        />
        <SourceCard
          icon={<ClipboardPaste size={18} aria-hidden />}
          title={t("source.paste.title")}
          body={t("source.paste.body")}
          selected={chosen && sourceKind === "paste"}
          disabled={!chosen}
          onClick={() => choose("paste")}
        />
        <SourceCard
          icon={<CalendarRange size={18} aria-hidden />}
          title={t("source.plan.title")}
          body={t("source.plan.body")}
          badge={t("source.plan.badge")}
          selected={chosen && sourceKind === "generator"}
          disabled={!chosen}
          onClick={() => choose("generator")}
        />
      </div>
      {chosen && sourceKind === "file" && (
        <div className="relative">
          <DropZone
            id="batch-file"
            accept={SPREADSHEET_ACCEPT}
            label={t("source.drop.label")}
            hint={t("source.drop.hint")}
            browseLabel={t("source.drop.browse")}
            disabled={reading}
            onFiles={(files) => files[0] && void readFile(files[0])}
            onBrowse={browseSpreadsheet((file) => void readFile(file), (error) => showReadFailure(readFailureTextKeys(error)))}
          />
          {reading && (
            <div className="absolute inset-0 flex items-center justify-center gap-2 bg-surface/80" role="status">
              <Spinner />
              {t("source.reading")}
            </div>
          )}
        </div>
      )}
      {chosen && sourceKind === "paste" && (
        <div className="flex flex-col gap-2">
          <FormField label={t("source.pasteArea")} htmlFor="batch-paste">
            <TextArea id="batch-paste" rows={10} mono value={pasted} onChange={setPasted} dir="auto" />
          </FormField>
          <div>
            <Button variant="primary" disabled={pasted.trim() === ""} onClick={() => void readPaste()}>
              {t("source.readPasted")}
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
