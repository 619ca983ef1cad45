import { Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { TextInput } from "@/app/ui";
import { useDebouncedCommit } from "./useDebouncedCommit";

export const SEARCH_DELAY_MS = 300;

export interface HistorySearchBoxProps {
  value: string;
  onCommit(text: string): void;
  onDraft(text: string): void;
}

export function HistorySearchBox({ value, onCommit, onDraft }: HistorySearchBoxProps) {
  const { t } = useTranslation("history");
  const { text, change } = useDebouncedCommit(value, onCommit, SEARCH_DELAY_MS, onDraft);
  return (
    <TextInput
      type="search"
      value={text}
      onChange={change}
      icon={Search}
      dir="auto"
      placeholder={t("search")}
      ariaLabel={t("search")}
      className="w-64 max-w-full"
      name="history-search"
    />
  );
}
