import { Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { banks, OTHER_BANK_ID, searchBanks, type Bank } from "../../../app/banks";
import { hostBrowse } from "../../../app/files";
import { effectiveLanguage } from "../../../app/i18n";
import { PICTURE_FILE_TYPES } from "../../../app/images";
import { focusRingClass, joinClasses, transitionClass } from "../../../app/theme";
import { BankAvatar, Button, DropZone, FormField, TextInput } from "../../../app/ui";
import type { WizardModel } from "../useNewTemplateWizard";

const OWN_IMAGE_FILTERS = [{ name: "PNG, JPEG", extensions: ["png", "jpg", "jpeg"] }];

/** The search's matches without "other", then "other"; every bank by English name without a search. */
export function bankChoices(search: string): Bank[] {
  if (search.trim() === "") return [...banks];
  const other = banks.find((bank) => bank.id === OTHER_BANK_ID)!;
  return [...searchBanks(search).filter((bank) => bank.id !== OTHER_BANK_ID), other];
}

export function BankStep({ wizard }: { wizard: WizardModel }) {
  const { t, i18n } = useTranslation("wizard");
  const arabic = effectiveLanguage(i18n.language) === "ar";
  const choices = bankChoices(wizard.search);
  const { bank } = wizard;

  return (
    <div className="flex flex-col gap-4">
      <TextInput value={wizard.search} onChange={wizard.setSearch} placeholder={t("bank.search")} ariaLabel={t("bank.search")} icon={Search} type="search" />
      <ul aria-label={t("bank.list")} data-bank-list="" className="grid max-h-80 min-h-32 grid-cols-1 gap-2 overflow-y-auto p-0.5 regular:grid-cols-2 wide:grid-cols-3">
        {choices.map((choice) => {
          const other = choice.id === OTHER_BANK_ID;
          const primary = arabic ? choice.nameAr : choice.nameEn;
          const secondary = arabic ? choice.nameEn : choice.nameAr;
          const chosen = bank?.id === choice.id;
          return (
            <li key={choice.id}>
              <button
                type="button"
                aria-pressed={chosen}
                data-bank={choice.id}
                onClick={() => wizard.chooseBank(choice)}
                className={joinClasses(
                  "flex w-full items-center gap-3 rounded-lg border px-3 py-2 text-start",
                  chosen ? "border-accent bg-accent/8" : "border-border bg-surface hover:bg-surface-2",
                  transitionClass,
                  focusRingClass,
                )}
              >
                <BankAvatar nameEn={choice.nameEn} nameAr={choice.nameAr} color={choice.brandColor} initials={other ? "?" : choice.initials} />
                <span className="flex min-w-0 flex-col">
                  <span className="truncate text-sm font-medium text-fg">{primary}</span>
                  {secondary !== primary && (
                    // The line keeps the page's alignment; only the name runs in its own direction.
                    <span className="truncate text-xs text-fg-muted">
                      <bdi dir={arabic ? "ltr" : "rtl"}>{secondary}</bdi>
                    </span>
                  )}
                </span>
              </button>
            </li>
          );
        })}
      </ul>
      <p className="text-xs text-fg-subtle">{t("bank.caption")}</p>
      {wizard.isOther && (
        <FormField label={t("bank.otherName")} htmlFor="wizard-other-bank" required>
          <TextInput id="wizard-other-bank" value={wizard.otherName} onChange={wizard.setOtherName} />
        </FormField>
      )}
      {bank && <OwnImage wizard={wizard} />}
    </div>
  );
}

function OwnImage({ wizard }: { wizard: WizardModel }) {
  const { t } = useTranslation("wizard");
  const { bank, ownImage } = wizard;
  if (!bank) return null;
  const read = (file: File | undefined) => file && void wizard.readOwnImage(file);
  return (
    <section className="flex flex-col gap-2" data-own-bank-image="">
      <h2 className="text-sm font-medium text-fg">{t("bank.ownImage")}</h2>
      <p className="text-xs text-fg-subtle">{t("bank.ownImageHint")}</p>
      <div className="flex flex-wrap items-center gap-4">
        <BankAvatar
          size="xl"
          nameEn={wizard.isOther ? wizard.otherName || bank.nameEn : bank.nameEn}
          nameAr={bank.nameAr}
          color={bank.brandColor}
          initials={wizard.isOther ? null : bank.initials}
          imageUrl={ownImage?.url ?? null}
        />
        <div className="min-w-64 flex-1">
          <DropZone
            accept={PICTURE_FILE_TYPES}
            label={t("bank.ownImageDrop")}
            browseLabel={t("bank.choose")}
            onFiles={(files) => read(files[0])}
            onBrowse={hostBrowse(OWN_IMAGE_FILTERS, (file) => read(file), wizard.browseFailed)}
          />
        </div>
        {ownImage && (
          <Button variant="ghost" onClick={wizard.removeOwnImage} data-remove-own-image="">
            {t("bank.removeImage")}
          </Button>
        )}
      </div>
    </section>
  );
}
