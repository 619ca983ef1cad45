/**
 * The feeding guide's own words. They are fixed (not in the translation tables) so that the guide
 * reads the same wherever it is shown, in the language it is given rather than the interface's.
 */
export interface FeedingGuideTexts {
  insert: string;
  faceUp: string;
  faceDown: string;
  printDialog: string;
  sequenceTitle: string;
  steps: readonly [string, string, string, string];
  stepFaceDown: string;
  chipWide: string;
  chipGuides: string;
  chipUp: string;
  chipDown: string;
  dialog: {
    title: string;
    printer: string;
    printerName: string;
    feed: string;
    tray: string;
    helper: string;
    copies: string;
    cancel: string;
    print: string;
  };
}

export const feedingGuideTexts: Readonly<Record<"en" | "ar", FeedingGuideTexts>> = {
  en: {
    insert: "Put the cheque in the tray wide side first, in the middle. Slide the guides until they just touch it.",
    faceUp: "Face up: the side you write on faces up.",
    faceDown: "Face down: the side you write on faces down.",
    printDialog: "In Print, check that Paper says “Standard printer tray — cheque in the middle”, then press Print.",
    sequenceTitle: "How to load and print a cheque",
    steps: [
      "Put the cheque in the tray, wide side first.",
      "Keep it in the middle. Slide the guides until they touch it.",
      "Face up: the side you write on faces up.",
      "Check Paper says “Standard printer tray — cheque in the middle”, then Print.",
    ],
    stepFaceDown: "Face down: the side you write on faces down.",
    chipWide: "Wide side first",
    chipGuides: "Guides touch it",
    chipUp: "Face up",
    chipDown: "Face down",
    dialog: {
      title: "Print",
      printer: "Printer",
      printerName: "Office printer",
      feed: "Paper",
      tray: "Standard printer tray — cheque in the middle",
      helper: "Insert the cheque wide side first, centred in the tray.",
      copies: "Copies",
      cancel: "Cancel",
      print: "Print",
    },
  },
  ar: {
    insert: "ضع الشيك في الدرج من الجهة العريضة أولًا، في المنتصف. حرّك الموجّهات حتى تلامسه برفق.",
    faceUp: "الوجه للأعلى: الجهة التي تكتب عليها تكون للأعلى.",
    faceDown: "الوجه للأسفل: الجهة التي تكتب عليها تكون للأسفل.",
    printDialog: "في نافذة الطباعة تأكّد أن الورق «درج الطابعة العادي — الشيك في المنتصف»، ثم اضغط طباعة.",
    sequenceTitle: "كيف تضع الشيك وتطبعه",
    steps: [
      "ضع الشيك في الدرج من الجهة العريضة أولًا.",
      "اجعله في المنتصف، وحرّك الموجّهات حتى تلامسه.",
      "الوجه للأعلى: الجهة التي تكتب عليها للأعلى.",
      "تأكّد أن الورق «درج الطابعة العادي — الشيك في المنتصف»، ثم اطبع.",
    ],
    stepFaceDown: "الوجه للأسفل: الجهة التي تكتب عليها للأسفل.",
    chipWide: "الجهة العريضة أولًا",
    chipGuides: "الموجّهات تلامسه",
    chipUp: "الوجه للأعلى",
    chipDown: "الوجه للأسفل",
    dialog: {
      title: "طباعة",
      printer: "الطابعة",
      printerName: "طابعة المكتب",
      feed: "الورق",
      tray: "درج الطابعة العادي — الشيك في المنتصف",
      helper: "أدخل الشيك من الجهة العريضة أولًا، في منتصف الدرج.",
      copies: "النسخ",
      cancel: "إلغاء",
      print: "طباعة",
    },
  },
};
