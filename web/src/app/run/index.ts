// What the screens that print a run of cheques share: the run's languages and the payee suggestions.
export { RunLanguagePicker, type RunLanguagePickerProps } from "./RunLanguagePicker";
export { PAYEE_SUGGESTION_LIMIT, payeeOption, payeeTouchStore, touchPayee, touchPayees, usePayeeSuggestions, type PayeeOption } from "./payeeSuggestions";
export { useRunTemplates } from "./useRunTemplates";
