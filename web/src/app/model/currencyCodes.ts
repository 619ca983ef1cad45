/** The currencies a template's amounts can be written in; light enough for the page's first script. */
export const currencyCodes = ["EGP", "USD", "EUR", "SAR", "AED", "GBP"] as const;
