// One card of the list. Memoised on plain inputs so a keystroke in the search re-renders no card
// that stays on screen.
import type { TFunction } from "i18next";
import { Copy, FileDown, FolderOpen, Trash2 } from "lucide-react";
import { memo, useMemo, type MouseEvent } from "react";
import { bankNameIn, bankTileProps, findBank } from "@/app/banks";
import { chequeSizeText } from "@/app/i18n";
import { effectiveLanguage } from "@/app/i18n/languages";
import type { Template } from "@/app/model/template";
import { TemplateCard, type SchematicField, type TemplateCardAction } from "@/app/ui";
import { keepClearBandHeight, templateSchematic, updatedDate } from "./templatesModel";

/**
 * The texts of every card in one language, made once for the list: hundreds of cards share a few
 * sizes, counts and days, and looking a text up costs more than finding it made already.
 */
export interface CardTexts {
  language: string;
  open: string;
  duplicate: string;
  export: string;
  delete: string;
  menu: string;
  noFields: string;
  size(widthMm: number, heightMm: number): string;
  printed(count: number): string;
  updated(updatedAt: string): string;
}

function remembered<K, V>(make: (key: K) => V): (key: K) => V {
  const made = new Map<K, V>();
  return (key) => {
    if (!made.has(key)) made.set(key, make(key));
    return made.get(key)!;
  };
}

/** `t` with the templates namespace first and the transfer one loaded. */
export function cardTexts(t: TFunction<["templates", ...string[]]>, language: string): CardTexts {
  const size = remembered((key: string) => {
    const [w, h] = key.split(" ");
    return chequeSizeText(t, Number(w), Number(h));
  });
  // A date shows its local day only: the day is looked up, not formatted, for each card.
  const updatedOn = remembered((day: string) => {
    const [y, m, d] = day.split(" ").map(Number);
    return t("updated", { date: day === "" ? "" : updatedDate(new Date(y!, m!, d!).toISOString(), language) });
  });
  const localDay = (updatedAt: string) => {
    const at = new Date(updatedAt);
    return Number.isNaN(at.getTime()) ? "" : `${at.getFullYear()} ${at.getMonth()} ${at.getDate()}`;
  };
  return {
    language,
    open: t("open"),
    duplicate: t("duplicate"),
    export: t("transfer:actions.export"),
    delete: t("delete"),
    menu: t("menu"),
    noFields: t("noFields"),
    size: (widthMm, heightMm) => size(`${widthMm} ${heightMm}`),
    printed: remembered((count: number) => t("printedCount", { count })),
    updated: (updatedAt) => updatedOn(localDay(updatedAt)),
  };
}

export interface TemplateItemProps {
  template: Template;
  texts: CardTexts;
  printed: number;
  layout: "grid" | "list";
  selected: boolean;
  bankImageUrl: string | null;
  scanUrl: string | null;
  onOpen: (template: Template) => void;
  onMenu: (template: Template, event: MouseEvent<HTMLElement>) => void;
  onDuplicate: (template: Template) => void;
  onExport: (template: Template) => void;
  onDelete: (template: Template) => void;
  /** False while the card is far from the window: its cheque's box stays, empty, and its quick actions and menu button wait. */
  drawn: boolean;
}

const undrawn = <span className="size-full" data-undrawn="" />;
const noZones: SchematicField[] = [];

export const TemplateItem = memo(function TemplateItem(props: TemplateItemProps) {
  const { template, texts, printed, layout, selected, bankImageUrl, scanUrl, drawn } = props;
  const language = texts.language;
  // A far card shows no drawing, only a box of its cheque's shape: its zones wait until it nears.
  const schematic = useMemo(
    () => ({
      widthMm: template.widthMm,
      heightMm: template.heightMm,
      keepClearMm: drawn ? keepClearBandHeight(template) : 0,
      fields: drawn ? templateSchematic(template) : noZones,
      scanUrl,
    }),
    [template, scanUrl, drawn],
  );
  const bank = findBank(template.bankName);
  const bankLabel = bank ? bankNameIn(bank, effectiveLanguage(language)) : template.bankName;
  const actions: TemplateCardAction[] = [
    { id: "open", label: texts.open, icon: FolderOpen, onSelect: () => props.onOpen(template) },
    { id: "duplicate", label: texts.duplicate, icon: Copy, onSelect: () => props.onDuplicate(template) },
    { id: "export", label: texts.export, icon: FileDown, onSelect: () => props.onExport(template) },
    { id: "delete", label: texts.delete, icon: Trash2, danger: true, onSelect: () => props.onDelete(template) },
  ];
  return (
    <TemplateCard
      bank={bankTileProps(template, bankImageUrl)}
      name={template.name}
      bankLabel={bankLabel}
      sizeLabel={texts.size(template.widthMm, template.heightMm)}
      printedLabel={template.fields.length === 0 ? texts.noFields : texts.printed(printed)}
      updatedLabel={texts.updated(template.updatedAt)}
      selected={selected}
      schematic={schematic}
      preview={drawn ? undefined : undrawn}
      drawn={drawn}
      actions={actions}
      layout={layout}
      onOpen={() => props.onOpen(template)}
      onMenu={(event) => props.onMenu(template, event)}
      menuLabel={texts.menu}
    />
  );
});
