/** The product's name: window title, brand, and the `appName` of every translated text. */
export const APP_NAME = "Tallyquill";

/** The page's version, shown in Settings > About and compared after an update. */
export const APP_VERSION = "0.2.2";
