import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button, FormField, Modal, TextInput } from "@/app/ui";

export interface SaveAsDialogProps {
  open: boolean;
  /** The name offered when the dialog opens. */
  initialName: string;
  busy: boolean;
  onSave: (name: string) => void;
  onClose: () => void;
}

/** Asks for the new template's name; Save stays off while the name is blank. */
export function SaveAsDialog({ open, initialName, busy, onSave, onClose }: SaveAsDialogProps) {
  const { t } = useTranslation("editor");
  return (
    <Modal open={open} onClose={onClose} title={t("saveAsTitle")} size="sm">
      {open && <SaveAsForm initialName={initialName} busy={busy} onSave={onSave} />}
    </Modal>
  );
}

function SaveAsForm({ initialName, busy, onSave }: Pick<SaveAsDialogProps, "initialName" | "busy" | "onSave">) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const [name, setName] = useState(initialName);
  const blank = name.trim() === "";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!blank && !busy) onSave(name);
  };
  return (
    <form onSubmit={submit} className="flex flex-col gap-3" data-save-as="">
      <FormField label={t("saveAsName")} htmlFor="tq-save-as-name">
        <TextInput id="tq-save-as-name" value={name} onChange={setName} autoFocus />
      </FormField>
      <div className="flex justify-end">
        <Button type="submit" variant="primary" disabled={blank} loading={busy}>
          {tc("actions.save")}
        </Button>
      </div>
    </form>
  );
}
