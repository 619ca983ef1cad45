// The bank tile of a template: the directory bank its name finds, overridden by the template's own
// colour, initials, shape and picture.
import type { Template } from "../model/template";
import type { BankAvatarProps } from "../ui/BankAvatar";
import type { AvatarSize } from "../ui/bankAvatar";
import { bankColour } from "./colour";
import { findBank } from "./find";

export type TemplateBank = Pick<Template, "bankName" | "bankColor" | "bankInitials" | "bankShape" | "userImageAssetId">;

/** `imageUrl` is the template's own bank picture, as `useBankImages` read it. */
export function bankTileProps(template: TemplateBank, imageUrl: string | null | undefined, size: AvatarSize = "sm"): BankAvatarProps {
  const bank = findBank(template.bankName);
  return {
    nameEn: bank?.nameEn ?? template.bankName,
    nameAr: bank?.nameAr ?? template.bankName,
    color: template.bankColor !== "" ? template.bankColor : (bank?.brandColor ?? bankColour(template.bankName)),
    initials: template.bankInitials !== null ? template.bankInitials : (bank?.initials ?? null),
    shape: template.bankShape,
    imageUrl: template.userImageAssetId !== null ? (imageUrl ?? null) : null,
    size,
  };
}
