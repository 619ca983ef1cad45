// One card of the list. Memoised on plain inputs so a keystroke in the search re-renders no card
// that stays on screen.
import { Copy, FileDown, FolderOpen, Trash2 } from "lucide-react";
import { memo, useMemo, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { bankTileProps, findBank } from "@/app/banks";
import type { Template } from "@/app/model/template";
import { TemplateCard, type TemplateCardAction } from "@/app/ui";
import { keepClearBandHeight, templateSchematic, updatedDate } from "./templatesModel";

export interface TemplateItemProps {
  template: Template;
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
}

export const TemplateItem = memo(function TemplateItem(props: TemplateItemProps) {
  const { template, printed, layout, selected, bankImageUrl, scanUrl } = props;
  const { t, i18n } = useTranslation(["templates", "transfer"]);
  const language = i18n.language;
  const schematic = useMemo(
    () => ({
      widthMm: template.widthMm,
      heightMm: template.heightMm,
      keepClearMm: keepClearBandHeight(template),
      fields: templateSchematic(template),
      scanUrl,
    }),
    [template, scanUrl],
  );
  const bank = findBank(template.bankName);
  const bankLabel = bank ? (language.startsWith("ar") ? bank.nameAr : bank.nameEn) : template.bankName;
  const actions: TemplateCardAction[] = [
    { id: "open", label: t("open"), icon: FolderOpen, onSelect: () => props.onOpen(template) },
    { id: "duplicate", label: t("duplicate"), icon: Copy, onSelect: () => props.onDuplicate(template) },
    { id: "export", label: t("transfer:actions.export"), icon: FileDown, onSelect: () => props.onExport(template) },
    { id: "delete", label: t("delete"), icon: Trash2, danger: true, onSelect: () => props.onDelete(template) },
  ];
  return (
    <TemplateCard
      bank={bankTileProps(template, bankImageUrl)}
      name={template.name}
      bankLabel={bankLabel}
      sizeLabel={t("size", { w: template.widthMm, h: template.heightMm })}
      printedLabel={template.fields.length === 0 ? t("noFields") : t("printedCount", { count: printed })}
      updatedLabel={t("updated", { date: updatedDate(template.updatedAt, language) })}
      selected={selected}
      schematic={schematic}
      actions={actions}
      layout={layout}
      onOpen={() => props.onOpen(template)}
      onMenu={(event) => props.onMenu(template, event)}
      menuLabel={t("menu")}
    />
  );
});
