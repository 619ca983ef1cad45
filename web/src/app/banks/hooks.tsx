// Hooks that give template lists their bank tiles and a template picker its options.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { assetUrl } from "../data/assetStore";
import type { Template } from "../model/template";
import { BankAvatar } from "../ui/BankAvatar";
import type { SelectMenuOption } from "../ui/choices";
import { bankNameIn, findBank } from "./find";
import { bankTileProps } from "./tile";

export type BankImages = Readonly<Record<string, string>>;

/** The templates' own bank pictures by asset id; read again when that set of ids changes. */
export function useBankImages(templates: readonly Pick<Template, "userImageAssetId">[], read: (id: string) => Promise<string | null> = assetUrl): BankImages {
  // Worked out once per list, not on each render of a screen that lists hundreds of templates.
  const key = useMemo(() => [...new Set(templates.flatMap((template) => (template.userImageAssetId ? [template.userImageAssetId] : [])))].sort().join("\n"), [templates]);
  const [images, setImages] = useState<BankImages>({});
  useEffect(() => {
    let current = true;
    const wanted = key === "" ? [] : key.split("\n");
    void Promise.all(wanted.map(async (id) => [id, await read(id).catch(() => null)] as const)).then((pairs) => {
      if (!current) return;
      const read = Object.fromEntries(pairs.filter((pair): pair is readonly [string, string] => pair[1] !== null));
      // No pictures, before or after, leaves the state as it was: lists built from it stay as they are.
      setImages((shown) => (Object.keys(read).length === 0 && Object.keys(shown).length === 0 ? shown : read));
    });
    return () => {
      current = false;
    };
  }, [key, read]);
  return images;
}

export type TemplateOptionSource = Pick<Template, "id" | "name" | "bankName" | "bankColor" | "bankInitials" | "bankShape" | "userImageAssetId" | "widthMm" | "heightMm">;

/** The size of a template as a picker's search finds it: "175×82 mm". */
const sizeKeyword = (template: TemplateOptionSource) => `${template.widthMm}×${template.heightMm} mm`;

export function templateOptions(templates: readonly TemplateOptionSource[], images: BankImages, language: string): SelectMenuOption[] {
  return templates.map((template) => {
    const bank = findBank(template.bankName);
    const tile = bankTileProps(template, template.userImageAssetId ? images[template.userImageAssetId] : null);
    return {
      value: template.id,
      label: template.name,
      hint: bank ? bankNameIn(bank, language) : template.bankName,
      leading: <BankAvatar {...tile} />,
      keywords: [[...new Set([tile.nameEn, tile.nameAr ?? "", tile.initials ?? "", sizeKeyword(template)])].filter(Boolean).join(" ")],
    };
  });
}

/** Options for a template picker: `extra` first, then one per template with its bank tile. */
const NO_EXTRA: readonly SelectMenuOption[] = [];

export function useBankOptions(templates: readonly TemplateOptionSource[], extra: readonly SelectMenuOption[] = NO_EXTRA): SelectMenuOption[] {
  const { i18n } = useTranslation();
  const images = useBankImages(templates);
  const language = i18n.language;
  return useMemo(() => [...extra, ...templateOptions(templates, images, language)], [extra, templates, images, language]);
}
