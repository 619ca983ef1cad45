import { useTranslation } from "react-i18next";
import { navMenuOptions, themeOptions, uiScaleOptions, uiSettingsStore, type UiLanguage, type UiSettings } from "../../app/prefs";
import { SectionCard, SegmentedControl, Switch } from "../../app/ui";
import { SettingsRow } from "./SettingsRow";

const update = (changes: Partial<UiSettings>) => uiSettingsStore.getState().update(changes);

const themeLabels = { system: "general.themeSystem", light: "general.themeLight", dark: "general.themeDark" } as const;
const menuLabels = { auto: "general.menuAuto", expanded: "general.menuExpanded", icons: "general.menuIcons" } as const;

/** The interface preferences; each change applies at once. */
export function GeneralSettings() {
  const { t, i18n } = useTranslation("settings");
  const language = uiSettingsStore((state) => state.language);
  const theme = uiSettingsStore((state) => state.theme);
  const uiScale = uiSettingsStore((state) => state.uiScale);
  const reduceMotion = uiSettingsStore((state) => state.reduceMotion);
  const navMenu = uiSettingsStore((state) => state.navMenu);

  const chooseLanguage = (next: UiLanguage) => {
    update({ language: next });
    void i18n.changeLanguage(next);
  };

  return (
    <SectionCard title={t("sections.general")}>
      <SettingsRow label={t("general.language")} caption={t("general.languageCaption")}>
        <SegmentedControl
          ariaLabel={t("general.language")}
          value={language}
          onChange={chooseLanguage}
          options={(["en", "ar"] as const).map((value) => ({
            value,
            label: <span lang={value}>{t(`common:language.${value}`)}</span>,
          }))}
        />
      </SettingsRow>
      <SettingsRow label={t("general.theme")} caption={t("general.themeCaption")}>
        <SegmentedControl
          ariaLabel={t("general.theme")}
          value={theme}
          onChange={(next) => update({ theme: next })}
          options={themeOptions.map((value) => ({ value, label: t(themeLabels[value]) }))}
        />
      </SettingsRow>
      <SettingsRow label={t("general.uiScale")} caption={t("general.uiScaleCaption")}>
        <SegmentedControl
          ariaLabel={t("general.uiScale")}
          value={uiScale}
          onChange={(next) => update({ uiScale: next })}
          options={uiScaleOptions.map((value) => ({ value, label: <span dir="ltr">{`${value}${t("common:units.percent")}`}</span> }))}
        />
      </SettingsRow>
      <SettingsRow label={t("general.reduceMotion")} caption={t("general.reduceMotionCaption")}>
        <Switch ariaLabel={t("general.reduceMotion")} checked={reduceMotion} onChange={(next) => update({ reduceMotion: next })} />
      </SettingsRow>
      <SettingsRow label={t("general.menu")} caption={t("general.menuCaption")}>
        <SegmentedControl
          ariaLabel={t("general.menu")}
          value={navMenu}
          onChange={(next) => update({ navMenu: next })}
          options={navMenuOptions.map((value) => ({ value, label: t(menuLabels[value]) }))}
        />
      </SettingsRow>
    </SectionCard>
  );
}
