/**
 * The side panel while nothing is selected: the template's own properties (name, languages,
 * digits, size), its keep-clear areas, the scan behind the fields and the bank tile. Every edit
 * goes through the editor store's `change`; the scan switches are view settings of the store.
 */
import { Crop, Plus, Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { bankTileProps } from "@/app/banks";
import { addAsset as pageAddAsset, assetUrl as pageAssetUrl } from "@/app/data/assetStore";
import { PICTURE_FILE_TYPES, readPictureFile } from "@/app/images";
import { effectiveLanguage } from "@/app/i18n";
import { labelIn } from "@/app/model/fields";
import { withFieldLanguage, withTemplateLanguage } from "@/app/model/language";
import type { FieldLanguage, Template, TemplateLanguages, TileShape, Zone } from "@/app/model/template";
import { BankAvatar, Button, ColorInput, DigitStylePicker, DropZone, FormField, IconButton, NumberInput, SegmentedControl, Slider, Switch, TextInput } from "@/app/ui";
import { ChequeImageDialog, type ChequeImageServices } from "@/app/scan/picture";
import { editorStore as pageEditorStore, type EditorStore } from "./editorStore";
import { ImageCropDialog, type CropResult } from "./ImageCropDialog";
import { RangedNumberField } from "./RangedNumberField";
import {
  fieldLanguageChoice,
  languageListFields,
  MIN_KEEP_CLEAR_MM,
  MIN_TEMPLATE_HEIGHT_MM,
  MIN_TEMPLATE_WIDTH_MM,
  nameToWrite,
  NEW_KEEP_CLEAR,
  tileInitials,
  type FieldLanguageChoice,
} from "./templatePanelModel";
import { replaceFieldIn } from "./zoneEdit";
import { useAssetUrl } from "./useEditorAssetUrls";
import { storePictureFile, usePictureStoring, type PictureStoreServices } from "./usePictureStoring";

/** What the panel needs of the program; the page's own unless a caller gives others. */
export interface TemplatePanelServices extends PictureStoreServices {
  assetUrl(id: string): Promise<string | null>;
  /** For the cheque image dialog; its own defaults when not given. */
  chequeImage?: ChequeImageServices;
}

const pageServices: TemplatePanelServices = { addAsset: pageAddAsset, assetUrl: pageAssetUrl, readPicture: (file) => readPictureFile(file) };

export interface TemplatePanelProps {
  template: Template;
  store?: EditorStore;
  services?: TemplatePanelServices;
}

function Section({ title, children, id }: { title: ReactNode; children: ReactNode; id: string }) {
  return (
    <section aria-labelledby={id} className="flex flex-col gap-3 border-t border-border px-3 py-3 first:border-t-0" data-template-section="">
      <h3 id={id} className="m-0 text-xs font-semibold tracking-wide text-fg-muted uppercase">
        {title}
      </h3>
      {children}
    </section>
  );
}

/**
 * The text of an input that edits a stored value: typed text stays while it stores as the value,
 * and a change of the value from outside (an undo) replaces it.
 */
function useFollowingText<V>(stored: V, show: (value: V) => string, storesAs: (text: string) => V) {
  const [text, setText] = useState(() => show(stored));
  const [seen, setSeen] = useState(stored);
  if (!Object.is(seen, stored)) {
    setSeen(stored);
    if (!Object.is(storesAs(text), stored)) setText(show(stored));
  }
  return [text, setText] as const;
}

export function TemplatePanel({ template, store = pageEditorStore, services = pageServices }: TemplatePanelProps) {
  const { t, i18n } = useTranslation("editor");
  const { t: common } = useTranslation();
  const { t: transfer } = useTranslation("transfer");
  const change = store((state) => state.change);
  const select = store((state) => state.select);
  const showScan = store((state) => state.showScan);
  const setShowScan = store((state) => state.setShowScan);
  const opacity = store((state) => state.backgroundOpacity);
  const setOpacity = store((state) => state.setBackgroundOpacity);

  const edit = (update: (current: Template) => Template, mergeKey?: string) => change(update, true, mergeKey);
  const set = <K extends keyof Template>(key: K, value: Template[K], mergeKey?: string) => edit((current) => ({ ...current, [key]: value }), mergeKey);

  // Name
  const [name, setName] = useFollowingText(template.name, (value) => value, (text) => text.trim());
  const nameBlank = name.trim() === "";

  // Field languages
  const [customView, setCustomView] = useState(false);
  const languageChoice = fieldLanguageChoice(customView, template.fields);
  const pickFieldLanguage = (choice: FieldLanguageChoice) => {
    if (choice === "custom") return setCustomView(true);
    setCustomView(false);
    if (template.fields.every((field) => withFieldLanguage(field, choice) === field)) return;
    edit((current) => withTemplateLanguage(current, choice));
  };

  // Letters
  const [initials, setInitials] = useFollowingText(template.bankInitials, (value) => value ?? "", tileInitials);

  // Pictures
  const [chequeImageOpen, setChequeImageOpen] = useState(false);
  const [cropOpen, setCropOpen] = useState(false);
  const pictures = usePictureStoring();
  const tileUrl = useAssetUrl(template.userImageAssetId, services.assetUrl);
  const sourceId = template.userImageSourceAssetId ?? template.userImageAssetId;
  const sourceUrl = useAssetUrl(cropOpen ? sourceId : null, services.assetUrl);
  const hasPicture = template.userImageAssetId !== null;

  const storePicture = (file: File) =>
    pictures.store(async () => {
      const stored = await storePictureFile(services, file, "user_bank_image");
      edit((current) => ({ ...current, userImageAssetId: stored, userImageSourceAssetId: stored, userImageCrop: null }));
    });

  const storeCrop = (result: CropResult) => {
    const source = sourceId;
    return pictures.store(async () => {
      try {
        const asset = await services.addAsset({ kind: "user_bank_image", bytes: result.bytes, ext: "png", wPx: 512, hPx: 512 });
        edit((current) => ({ ...current, userImageAssetId: asset.id, userImageSourceAssetId: source, userImageCrop: result.crop, bankShape: result.shape }));
      } finally {
        setCropOpen(false);
      }
    });
  };

  const setKeepClear = (index: number, key: keyof Zone, value: number) =>
    edit(
      (current) => ({ ...current, keepClear: current.keepClear.map((zone, i) => (i === index ? { ...zone, [key]: value } : zone)) }),
      `kc:${index}:${key}`,
    );

  const tile = bankTileProps(template, tileUrl, "xl");

  return (
    <div className="flex min-w-0 flex-col" data-template-panel="">
      <p className="m-0 px-3 pt-3 text-sm text-fg-muted">{t("props.none")}</p>

      <Section id="tpl-section-template" title={t("props.sections.template")}>
        <FormField label={t("props.templateName")} htmlFor="tpl-name" error={nameBlank ? t("props.nameRequired") : undefined}>
          <TextInput
            id="tpl-name"
            value={name}
            dir="auto"
            invalid={nameBlank}
            onChange={(text) => {
              setName(text);
              const next = nameToWrite(text, template.name);
              if (next !== null) set("name", next, "tpl:name");
            }}
            onBlur={() => {
              if (nameBlank) setName(template.name);
            }}
          />
        </FormField>

        <FormField label={t("props.languages")} hint={t("props.languagesHint")}>
          <SegmentedControl<TemplateLanguages>
            size="sm"
            ariaLabel={t("props.languages")}
            value={template.languages}
            options={[
              { value: "both", label: t("props.languagesBoth") },
              { value: "ar", label: common("languages.ar") },
              { value: "en", label: common("languages.en") },
            ]}
            onChange={(value) => set("languages", value)}
          />
        </FormField>

        <div data-field-languages="">
          <FormField label={t("props.fieldLanguages")} hint={t("props.fieldLanguagesHint")}>
            <SegmentedControl<FieldLanguageChoice>
              size="sm"
              ariaLabel={t("props.fieldLanguages")}
              value={languageChoice}
              options={[
                { value: "en", label: t("props.presetEn") },
                { value: "ar", label: t("props.presetAr") },
                { value: "custom", label: t("props.presetCustom") },
              ]}
              onChange={pickFieldLanguage}
            />
          </FormField>
          {languageChoice === "custom" && (
            <ul className="m-0 mt-2 flex list-none flex-col gap-1 p-0" data-field-language-list="">
              {languageListFields(template.fields).map((field) => (
                <li key={field.id} className="flex items-center justify-between gap-2" data-field-language={field.id}>
                  <button
                    type="button"
                    className="min-w-0 truncate text-start text-sm text-accent underline-offset-2 hover:underline focus-visible:underline focus-visible:outline-none"
                    onClick={() => select({ fieldId: field.id, zoneIndex: 0 })}
                  >
                    <bdi>{labelIn(field.label, effectiveLanguage(i18n.language))}</bdi>
                  </button>
                  <SegmentedControl<FieldLanguage>
                    size="sm"
                    ariaLabel={labelIn(field.label, effectiveLanguage(i18n.language))}
                    value={field.lang}
                    options={[
                      { value: "en", label: "EN" },
                      { value: "ar", label: "ع" },
                    ]}
                    onChange={(lang) => edit((current) => replaceFieldIn(current, field.id, (f) => withFieldLanguage(f, lang)))}
                  />
                </li>
              ))}
            </ul>
          )}
        </div>

        <FormField label={t("props.templateDigits")} hint={t("props.templateDigitsHint")}>
          <DigitStylePicker
            scope="template"
            label={t("props.templateDigits")}
            value={template.arabicDigits === "arabic" ? "arabic-indic" : "latin"}
            labels={{ arabicIndic: t("props.digitsArabicIndic"), latin: t("props.digitsLatinSample"), willPrint: t("props.digitsWillPrint") }}
            onChange={(value) => set("arabicDigits", value === "arabic-indic" ? "arabic" : "latin")}
          />
        </FormField>

        <div className="grid grid-cols-2 gap-2">
          <RangedNumberField id="tpl-w" label={t("props.width")} value={template.widthMm} min={MIN_TEMPLATE_WIDTH_MM} step={0.5} suffix={common("units.mm")} onChange={(w) => set("widthMm", w, "tpl:w")} />
          <RangedNumberField id="tpl-h" label={t("props.height")} value={template.heightMm} min={MIN_TEMPLATE_HEIGHT_MM} step={0.5} suffix={common("units.mm")} onChange={(h) => set("heightMm", h, "tpl:h")} />
        </div>
      </Section>

      <Section id="tpl-section-keep-clear" title={t("props.sections.keepClear")}>
        <p className="m-0 text-xs text-fg-subtle">{t("props.keepClearHint")}</p>
        {template.keepClear.map((zone, index) => (
          <div key={index} className="flex flex-col gap-2 rounded-md border border-border p-2" data-keep-clear={index}>
            <div className="flex items-center justify-between">
              <span className="text-sm font-medium">{t("props.area", { n: index + 1 })}</span>
              <IconButton
                icon={Trash2}
                size="sm"
                tone="danger"
                label={t("props.removeArea")}
                onClick={() => edit((current) => ({ ...current, keepClear: current.keepClear.filter((_, i) => i !== index) }))}
              />
            </div>
            <div className="grid grid-cols-2 gap-2">
              {(["x", "y"] as const).map((key) => (
                <FormField key={key} label={t(`props.${key}`)} htmlFor={`kc-${key}${index}`}>
                  <NumberInput
                    id={`kc-${key}${index}`}
                    value={zone[key]}
                    step={0.5}
                    suffix={common("units.mm")}
                    onChange={(value) => {
                      if (value !== null && Number.isFinite(value)) setKeepClear(index, key, value);
                    }}
                  />
                </FormField>
              ))}
              {(["w", "h"] as const).map((key) => (
                <RangedNumberField
                  key={key}
                  id={`kc-${key}${index}`}
                  label={t(`props.${key}`)}
                  value={zone[key]}
                  min={MIN_KEEP_CLEAR_MM}
                  step={0.5}
                  suffix={common("units.mm")}
                  onChange={(value) => setKeepClear(index, key, value)}
                />
              ))}
            </div>
          </div>
        ))}
        <div>
          <Button size="sm" icon={Plus} onClick={() => edit((current) => ({ ...current, keepClear: [...current.keepClear, { ...NEW_KEEP_CLEAR }] }))}>
            {t("props.addKeepClear")}
          </Button>
        </div>
      </Section>

      {template.backgroundAssetId !== null ? (
        <Section id="tpl-section-scan" title={t("props.sections.scan")}>
          <div className="flex flex-col gap-1">
            <Switch id="tpl-show-scan" checked={showScan} label={t("props.showScan")} onChange={setShowScan} />
            <p className="m-0 text-xs text-fg-subtle">{t("props.scanNeverPrinted")}</p>
          </div>
          {showScan && (
            <FormField label={t("props.scanOpacity")} htmlFor="tpl-scan-opacity">
              <Slider id="tpl-scan-opacity" value={opacity} min={0} max={1} step={0.05} valueLabel={`${Math.round(opacity * 100)} %`} onChange={setOpacity} />
            </FormField>
          )}
        </Section>
      ) : (
        <Section id="tpl-section-scan" title={transfer("chequeImage.section")}>
          <p className="m-0 text-xs text-fg-subtle">{transfer("chequeImage.none")}</p>
          <div>
            <Button size="sm" icon={Plus} onClick={() => setChequeImageOpen(true)} data-open-cheque-image="">
              {transfer("actions.addChequeImage")}
            </Button>
          </div>
        </Section>
      )}

      <Section id="tpl-section-bank" title={t("props.sections.bankImage")}>
        <div className="flex justify-center" data-bank-tile="">
          <BankAvatar {...tile} />
        </div>
        <DropZone
          accept={PICTURE_FILE_TYPES}
          browseLabel={hasPicture ? t("props.replaceImage") : t("props.chooseImage")}
          hint={t("props.bankImageHint")}
          disabled={pictures.busy}
          onFiles={(files) => {
            const [file] = files;
            if (file) void storePicture(file);
          }}
        />
        {pictures.error !== null && (
          <p role="alert" className="m-0 text-xs text-danger" data-picture-error="">
            {pictures.error}
          </p>
        )}
        {hasPicture && (
          <div className="flex flex-wrap gap-2">
            <Button size="sm" icon={Crop} onClick={() => setCropOpen(true)}>
              {t("props.crop")}
            </Button>
            <Button
              size="sm"
              icon={Trash2}
              onClick={() => edit((current) => ({ ...current, userImageAssetId: null, userImageSourceAssetId: null, userImageCrop: null }))}
            >
              {t("props.removeBankImage")}
            </Button>
          </div>
        )}
        <FormField label={t("props.tileShape")}>
          <SegmentedControl<TileShape>
            size="sm"
            ariaLabel={t("props.tileShape")}
            value={template.bankShape}
            options={[
              { value: "square", label: t("props.tileSquare") },
              { value: "circle", label: t("props.tileCircle") },
            ]}
            onChange={(shape) => set("bankShape", shape)}
          />
        </FormField>
        <FormField label={t("props.bankInitials")} htmlFor="tpl-initials">
          <TextInput
            id="tpl-initials"
            value={initials}
            dir="auto"
            onChange={(text) => {
              setInitials(text);
              const next = tileInitials(text);
              if (next !== template.bankInitials) set("bankInitials", next, "tpl:initials");
            }}
          />
        </FormField>
        <FormField label={t("props.bankColor")} htmlFor="tpl-color">
          <ColorInput id="tpl-color" value={template.bankColor} onChange={(colour) => set("bankColor", colour, "tpl:color")} />
        </FormField>
        <p className="m-0 text-xs text-fg-subtle">{t("props.bankTileCaption")}</p>
      </Section>

      <ChequeImageDialog
        template={chequeImageOpen ? template : null}
        onClose={() => setChequeImageOpen(false)}
        onSaved={(assetId) => {
          set("backgroundAssetId", assetId);
          setChequeImageOpen(false);
        }}
        services={services.chequeImage}
      />
      <ImageCropDialog
        open={cropOpen}
        src={sourceUrl}
        shape={template.bankShape}
        crop={template.userImageCrop}
        title={t("props.cropTitle")}
        onClose={() => setCropOpen(false)}
        onDone={(result) => void storeCrop(result)}
      />
    </div>
  );
}
