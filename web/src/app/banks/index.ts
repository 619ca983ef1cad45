// The bank directory: the listed banks, lookups, colours and the tiles templates show.
export { OTHER_BANK_ID, type Bank, type DirectoryEntry } from "./directory";
export { bankNameIn, banks, findBank, searchBanks } from "./find";
export { bankColour, fnv1a } from "./colour";
export { normaliseBankText } from "./normalise";
export { bankTileProps, type TemplateBank } from "./tile";
export { templateOptions, useBankImages, useBankOptions, type BankImages, type TemplateOptionSource } from "./hooks";
