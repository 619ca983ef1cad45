import { TextInput } from "@/app/ui";
import { isAmountText } from "./filters";
import { useDebouncedCommit } from "./useDebouncedCommit";

export const AMOUNT_DELAY_MS = 400;

export interface AmountBoundInputProps {
  id: string;
  value: string;
  onCommit(text: string): void;
  onDraft(text: string): void;
  label: string;
}

/** An amount bound, left to right; a text that is not an amount shows itself invalid (the query ignores it). */
export function AmountBoundInput({ id, value, onCommit, onDraft, label }: AmountBoundInputProps) {
  const { text, change } = useDebouncedCommit(value, onCommit, AMOUNT_DELAY_MS, onDraft);
  return <TextInput id={id} value={text} onChange={change} dir="ltr" placeholder="0.00" invalid={!isAmountText(text)} ariaLabel={label} className="min-w-0" />;
}
