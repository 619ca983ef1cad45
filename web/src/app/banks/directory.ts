// The banks of the Egyptian market, as the wizard, the designer and every template list offer them.

export interface DirectoryEntry {
  id: string;
  nameEn: string;
  nameAr: string;
  short: string;
  aliases: readonly string[];
}

/** A listed bank with its colour; `initials` is its short name. */
export interface Bank extends DirectoryEntry {
  initials: string;
  color: string;
  brandColor: string;
  textOnBrand: "white" | "black";
}

export const OTHER_BANK_ID = "other";

/** Each bank with its brand colour, as [entry, colour]. */
export const listedBanks: ReadonlyArray<readonly [DirectoryEntry, string]> = [
  [{ id: "adcb", nameEn: "Abu Dhabi Commercial Bank - Egypt", nameAr: "بنك أبوظبي التجاري - مصر", short: "ADCB", aliases: ["ADCB Egypt", "Union National Bank"] }, "#8c1d33"],
  [{ id: "adib", nameEn: "Abu Dhabi Islamic Bank - Egypt", nameAr: "مصرف أبوظبي الإسلامي - مصر", short: "ADIB", aliases: ["ADIB Egypt", "National Bank for Development"] }, "#00776b"],
  [
    {
      id: "abe",
      nameEn: "Agricultural Bank of Egypt",
      nameAr: "البنك الزراعي المصري",
      short: "ABE",
      aliases: ["Principal Bank for Development and Agricultural Credit", "بنك التنمية والائتمان الزراعي"],
    },
    "#2f6b1f",
  ],
  [{ id: "abk", nameEn: "Al Ahli Bank of Kuwait - Egypt", nameAr: "البنك الأهلي الكويتي - مصر", short: "ABK", aliases: ["ABK Egypt", "Piraeus Bank Egypt"] }, "#0c5a4d"],
  [{ id: "albaraka", nameEn: "Al Baraka Bank Egypt", nameAr: "بنك البركة - مصر", short: "BRK", aliases: ["Egyptian Saudi Finance Bank", "Baraka"] }, "#0e6b3d"],
  [{ id: "aaib", nameEn: "Arab African International Bank", nameAr: "البنك العربي الأفريقي الدولي", short: "AAIB", aliases: ["AAIB"] }, "#12407f"],
  [{ id: "arabbank", nameEn: "Arab Bank", nameAr: "البنك العربي", short: "AB", aliases: [] }, "#0b5c86"],
  [{ id: "aib", nameEn: "Arab International Bank", nameAr: "المصرف العربي الدولي", short: "AIB", aliases: ["AIB"] }, "#134a8e"],
  [{ id: "attijariwafa", nameEn: "Attijariwafa bank Egypt", nameAr: "التجاري وفا بنك إيجيبت", short: "AWB", aliases: ["Barclays Egypt", "بنك التجاري وفا مصر"] }, "#b8541f"],
  [
    {
      id: "abc",
      nameEn: "Bank ABC Egypt",
      nameAr: "بنك المؤسسة العربية المصرفية - مصر",
      short: "ABC",
      aliases: ["Arab Banking Corporation", "BLOM Bank Egypt", "بنك بلوم"],
    },
    "#123f6b",
  ],
  [{ id: "banknxt", nameEn: "Bank NXT", nameAr: "بنك نكست", short: "NXT", aliases: ["aiBANK", "Arab Investment Bank", "بنك الاستثمار العربي"] }, "#1f3c88"],
  [{ id: "alexbank", nameEn: "Bank of Alexandria", nameAr: "بنك الإسكندرية", short: "ALEX", aliases: ["ALEXBANK", "Alex Bank"] }, "#00833e"],
  [{ id: "bdc", nameEn: "Banque du Caire", nameAr: "بنك القاهرة", short: "BdC", aliases: ["Bank of Cairo"] }, "#0a5c3e"],
  [{ id: "bm", nameEn: "Banque Misr", nameAr: "بنك مصر", short: "BM", aliases: ["Bank Misr"] }, "#b3122f"],
  [{ id: "citi", nameEn: "Citibank Egypt", nameAr: "سيتي بنك مصر", short: "CITI", aliases: ["Citi"] }, "#003b70"],
  [{ id: "cib", nameEn: "Commercial International Bank", nameAr: "البنك التجاري الدولي", short: "CIB", aliases: ["CIB"] }, "#8b1b2d"],
  [{ id: "cae", nameEn: "Crédit Agricole Egypt", nameAr: "بنك كريدي أجريكول مصر", short: "CA", aliases: ["Credit Agricole"] }, "#00824a"],
  [{ id: "egbank", nameEn: "EG Bank", nameAr: "البنك المصري الخليجي", short: "EG", aliases: ["Egyptian Gulf Bank", "EGB"] }, "#1a5fa8"],
  [{ id: "ealb", nameEn: "Egyptian Arab Land Bank", nameAr: "البنك العقاري المصري العربي", short: "EALB", aliases: ["EALB", "Land Bank"] }, "#2a5a86"],
  [{ id: "enbd", nameEn: "Emirates NBD Egypt", nameAr: "بنك الإمارات دبي الوطني - مصر", short: "ENBD", aliases: ["Emirates NBD", "BNP Paribas Egypt"] }, "#0a4f8f"],
  [{ id: "ebank", nameEn: "Export Development Bank of Egypt", nameAr: "البنك المصري لتنمية الصادرات", short: "EBE", aliases: ["EBank", "EBE", "EDBE"] }, "#0d5e8a"],
  [{ id: "faisal", nameEn: "Faisal Islamic Bank of Egypt", nameAr: "بنك فيصل الإسلامي المصري", short: "FIBE", aliases: ["Faisal Bank"] }, "#0c6a4a"],
  [
    {
      id: "fab",
      nameEn: "First Abu Dhabi Bank Misr",
      nameAr: "بنك أبوظبي الأول مصر",
      short: "FAB",
      aliases: ["FABMISR", "FAB Misr", "Bank Audi Egypt", "بنك عوده"],
    },
    "#00366b",
  ],
  [{ id: "hdb", nameEn: "Housing and Development Bank", nameAr: "بنك التعمير والإسكان", short: "HDB", aliases: ["HDB", "Housing & Development Bank"] }, "#0f5f9c"],
  [{ id: "hsbc", nameEn: "HSBC Bank Egypt", nameAr: "بنك إتش إس بي سي مصر", short: "HSBC", aliases: ["HSBC"] }, "#db0011"],
  [
    {
      id: "idb",
      nameEn: "Industrial Development Bank",
      nameAr: "بنك التنمية الصناعية",
      short: "IDB",
      aliases: ["IDB", "Industrial Development and Workers Bank of Egypt"],
    },
    "#2b4f7d",
  ],
  [
    {
      id: "kfh",
      nameEn: "Kuwait Finance House - Egypt",
      nameAr: "بيت التمويل الكويتي - مصر",
      short: "KFH",
      aliases: ["KFH Egypt", "Ahli United Bank Egypt", "البنك الأهلي المتحد"],
    },
    "#0a6157",
  ],
  [{ id: "mashreq", nameEn: "Mashreq Bank Egypt", nameAr: "بنك المشرق - مصر", short: "MSQ", aliases: ["Mashreq"] }, "#b35a1f"],
  [{ id: "midbank", nameEn: "MIDBANK", nameAr: "بنك مصر إيران للتنمية", short: "MID", aliases: ["Misr Iran Development Bank"] }, "#1d4f86"],
  [{ id: "nasser", nameEn: "Nasser Social Bank", nameAr: "بنك ناصر الاجتماعي", short: "NSB", aliases: [] }, "#1f6b4f"],
  [{ id: "nbe", nameEn: "National Bank of Egypt", nameAr: "البنك الأهلي المصري", short: "NBE", aliases: ["NBE", "Al Ahly"] }, "#006b3f"],
  [{ id: "nbk", nameEn: "National Bank of Kuwait - Egypt", nameAr: "بنك الكويت الوطني - مصر", short: "NBK", aliases: ["NBK Egypt"] }, "#12508c"],
  [
    {
      id: "qnb",
      nameEn: "QNB Egypt",
      nameAr: "بنك قطر الوطني مصر",
      short: "QNB",
      aliases: ["QNB Alahli", "Qatar National Bank", "بنك قطر الوطني الأهلي"],
    },
    "#7a1f38",
  ],
  [{ id: "saib", nameEn: "Société Arabe Internationale de Banque", nameAr: "بنك الشركة المصرفية العربية الدولية", short: "SAIB", aliases: ["SAIB"] }, "#134f8b"],
  [{ id: "scb", nameEn: "Suez Canal Bank", nameAr: "بنك قناة السويس", short: "SCB", aliases: [] }, "#0b5f8f"],
  [{ id: "ub", nameEn: "The United Bank", nameAr: "المصرف المتحد", short: "UB", aliases: ["United Bank"] }, "#0f5a5f"],
];

export const otherBankEntry: DirectoryEntry = { id: OTHER_BANK_ID, nameEn: "Other bank", nameAr: "بنك آخر", short: "", aliases: ["Other"] };
