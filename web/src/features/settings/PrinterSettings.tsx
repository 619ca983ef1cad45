import { Plus, Printer, Star, Trash2 } from "lucide-react";
import { useId } from "react";
import { useTranslation } from "react-i18next";
import { printRotations, registrationCorners, type PrintRotation, type RegistrationCorner } from "../../app/data/repos/printerProfiles";
import type { PrinterFace } from "../../app/data/repos";
import { uiSettingsStore } from "../../app/prefs";
import { DEFAULT_PROFILE_NAME, recordPrinterFace, usePrinterSetup } from "../../app/print";
import { useWindowWidthClass } from "../../app/shell";
import { Badge, Button, Combobox, Disclosure, FormField, IconButton, NumberInput, SectionCard, SegmentedControl, Select, SelectMenu, useToast } from "../../app/ui";
import { CorrectionPreview } from "./CorrectionPreview";
import { AlignmentTestAction, FeedingGuideCard, PaperOptionRow } from "./printerPieces";
import { profileAsTyped, profileNumberRules, type ProfileNumberKey } from "./profileEdits";
import { SettingsRow } from "./SettingsRow";
import { usePrinterSettings } from "./usePrinterSettings";
import { errorText } from "@/app/model/errorText";

const cornerLabels: Readonly<Record<RegistrationCorner, string>> = {
  top_left: "printers.regTopLeft",
  top_right: "printers.regTopRight",
  bottom_left: "printers.regBottomLeft",
  bottom_right: "printers.regBottomRight",
};

/** One correction profile per printer, the paper side, the alignment test and new profiles. */
export function PrinterSettings() {
  const { t } = useTranslation("settings");
  const toast = useToast();
  const state = usePrinterSettings();
  const { profile, typed, loaded } = state;
  const defaultPrinter = uiSettingsStore((s) => s.defaultPrinter) || DEFAULT_PROFILE_NAME;
  const setup = usePrinterSetup(profile.printerName);
  const wide = useWindowWidthClass() !== "compact";
  const ids = { printer: useId(), add: useId(), corner: useId() };

  const label = (name: string) => (name === DEFAULT_PROFILE_NAME ? t("printers.defaultName") : name);
  const isDefault = profile.printerName === defaultPrinter;
  const face = setup?.face ?? null;

  const chooseFace = (next: PrinterFace) => {
    recordPrinterFace(profile.printerName, next).catch((error: unknown) =>
      toast.show({ tone: "danger", title: t("printersSide.saveFailed"), body: errorText(error) }),
    );
  };

  const numberField = (key: ProfileNumberKey, id: string, suffix: string) => {
    const rule = profileNumberRules[key];
    return (
      <NumberInput
        id={id}
        className="w-28"
        value={key in typed ? (typed[key] ?? null) : profile[key]}
        onChange={(value) => state.changeNumber(key, value)}
        step={rule.step}
        min={rule.min}
        max={rule.max}
        precision={rule.precision}
        suffix={suffix}
      />
    );
  };
  const numberIds = { offsetXMm: useId(), offsetYMm: useId(), scaleX: useId(), scaleY: useId() };
  const mm = t("common:units.mm");
  const percent = t("common:units.percent");
  const advanced = profile.rotation !== 0 || profile.registration !== "top_left";

  // Actions that name a profile (choose, default, delete, face, alignment test, add) wait for the
  // stored list; edits typed meanwhile are held for the stored profile shown.
  const settings = (
    <div className="flex min-w-0 flex-col">
      <SettingsRow label={t("printers.printer")} caption={t("printers.printerCaption")} htmlFor={ids.printer}>
        <div className="w-52">
          <SelectMenu
            id={ids.printer}
            value={profile.printerName}
            onChange={state.choose}
            disabled={!loaded}
            options={state.profiles.map((candidate) => ({
              value: candidate.printerName,
              label: label(candidate.printerName),
              leading: <Printer aria-hidden="true" className="size-4 shrink-0 text-fg-subtle" />,
              // The "Default" profile's name already says it: its badge would only repeat the word.
              trailing:
                candidate.printerName === defaultPrinter && candidate.printerName !== DEFAULT_PROFILE_NAME ? (
                  <Badge tone="info">{t("printers.isDefault")}</Badge>
                ) : undefined,
            }))}
            trailingInTrigger={false}
          />
        </div>
        {isDefault ? (
          profile.printerName !== DEFAULT_PROFILE_NAME && <Badge tone="info">{t("printers.isDefault")}</Badge>
        ) : (
          <IconButton icon={Star} label={t("printers.default")} onClick={state.makeDefault} disabled={!loaded} />
        )}
        {profile.printerName !== DEFAULT_PROFILE_NAME && (
          <IconButton icon={Trash2} tone="danger" label={t("printers.delete")} onClick={() => void state.remove()} disabled={!loaded} data-delete-profile="" />
        )}
      </SettingsRow>
      <SettingsRow label={t("printersSide.label")} caption={t(face ? "printersSide.caption" : "printersSide.unknown")}>
        <SegmentedControl<PrinterFace>
          size="sm"
          ariaLabel={t("printersSide.label")}
          value={face}
          onChange={chooseFace}
          disabled={!loaded}
          options={[
            { value: "up", label: t("printersSide.up") },
            { value: "down", label: t("printersSide.down") },
          ]}
        />
      </SettingsRow>
      <div className="border-b border-border py-3" data-tour="nudge">
        <SettingsRow label={t("printers.offsetX")} caption={t("printers.offsetXCaption")} htmlFor={numberIds.offsetXMm}>
          {numberField("offsetXMm", numberIds.offsetXMm, mm)}
        </SettingsRow>
        <SettingsRow label={t("printers.offsetY")} caption={t("printers.offsetYCaption")} htmlFor={numberIds.offsetYMm}>
          {numberField("offsetYMm", numberIds.offsetYMm, mm)}
        </SettingsRow>
        <SettingsRow label={t("printers.scaleX")} caption={t("printers.scaleCaption")} htmlFor={numberIds.scaleX}>
          {numberField("scaleX", numberIds.scaleX, percent)}
        </SettingsRow>
        <SettingsRow label={t("printers.scaleY")} htmlFor={numberIds.scaleY}>
          {numberField("scaleY", numberIds.scaleY, percent)}
        </SettingsRow>
      </div>
      <PaperOptionRow rotation={profile.rotation} />
      <div className="border-b border-border py-3" data-printers-advanced="">
        <Disclosure
          title={t("printersAdvanced.title")}
          actions={
            advanced ? (
              <Badge tone="info">{t("printersAdvanced.summary", { rotation: profile.rotation, corner: t(cornerLabels[profile.registration]) })}</Badge>
            ) : undefined
          }
          defaultOpen={false}
        >
          <SettingsRow label={t("printers.rotation")} caption={t("printers.rotationCaption")}>
            <SegmentedControl<PrintRotation>
              size="sm"
              ariaLabel={t("printers.rotation")}
              value={profile.rotation}
              onChange={(rotation) => state.change({ rotation })}
              options={printRotations.map((value) => ({ value, label: <span dir="ltr">{`${value}°`}</span> }))}
            />
          </SettingsRow>
          <SettingsRow label={t("printers.registration")} caption={t("printers.registrationHint")} htmlFor={ids.corner}>
            <Select
              id={ids.corner}
              className="w-40"
              value={profile.registration}
              onChange={(value) => state.change({ registration: value as RegistrationCorner })}
              options={registrationCorners.map((value) => ({ value, label: t(cornerLabels[value]) }))}
            />
          </SettingsRow>
        </Disclosure>
      </div>
      <div className="flex flex-col items-start gap-1 pt-3" data-tour="alignment-test">
        <AlignmentTestAction printerName={profile.printerName} disabled={!loaded} />
        <p className="m-0 text-xs text-fg-subtle">{t("printers.alignmentTestCaption")}</p>
      </div>
    </div>
  );

  const preview = <CorrectionPreview size={state.previewSize} profile={profileAsTyped(profile, typed)} />;
  const newOptions = state.installed
    .filter((name) => !state.profiles.some((candidate) => candidate.printerName === name))
    .map((name) => ({ value: name, label: name }));

  return (
    <div className="flex flex-col gap-4">
      <SectionCard title={t("sections.printers")}>
        <p className="m-0 mb-3 text-xs text-fg-subtle">{t("printers.hint")}</p>
        {wide ? (
          <div className="grid grid-cols-[minmax(0,1fr)_11rem] items-start gap-5">
            {settings}
            <div className="sticky top-4">{preview}</div>
          </div>
        ) : (
          <div className="flex flex-col gap-4">
            {settings}
            {preview}
          </div>
        )}
      </SectionCard>
      <SectionCard>
        <FeedingGuideCard face={face} />
      </SectionCard>
      <SectionCard title={t("printers.addTitle")}>
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void state.add();
          }}
        >
          <FormField label={t("printers.name")} htmlFor={ids.add} className="min-w-[14rem] flex-1">
            <Combobox
              id={ids.add}
              value={state.newName}
              onChange={state.setNewName}
              onSelect={(option) => state.setNewName(option.value)}
              options={newOptions}
              placeholder={t("printers.namePlaceholder")}
              dir="auto"
            />
          </FormField>
          <Button type="submit" icon={Plus} disabled={!loaded || state.newName.trim() === ""}>
            {t("printers.add")}
          </Button>
        </form>
      </SectionCard>
    </div>
  );
}
