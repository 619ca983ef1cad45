import { useTranslation } from "react-i18next";
import { useSearchParams } from "react-router-dom";
import { useWindowWidthClass } from "../../app/shell";
import { focusRingClass, joinClasses, transitionClass } from "../../app/theme";
import { PageHeader, Tabs } from "../../app/ui";
import { AboutSettings } from "./AboutSettings";
import { AmountWordsSettings } from "./AmountWordsSettings";
import { FontSettings } from "./FontSettings";
import { GeneralSettings } from "./GeneralSettings";
import { PrinterSettings } from "./PrinterSettings";
import { SECTION_PARAM, searchForSection, sectionIcons, settingsSectionOf, settingsSections, type SettingsSection } from "./sections";

const sectionViews: Readonly<Record<SettingsSection, () => JSX.Element>> = {
  general: GeneralSettings,
  words: AmountWordsSettings,
  printers: PrinterSettings,
  fonts: FontSettings,
  about: AboutSettings,
};

function SettingsSectionNav({ current, onChoose }: { current: SettingsSection; onChoose: (section: SettingsSection) => void }) {
  const { t } = useTranslation("settings");
  return (
    <nav aria-label={t("sections.label")} className="sticky top-0 w-[13rem] shrink-0" data-settings-nav="">
      <ul className="m-0 flex list-none flex-col gap-0.5 p-0">
        {settingsSections.map((section) => {
          const Icon = sectionIcons[section];
          const active = section === current;
          return (
            <li key={section}>
              <button
                type="button"
                aria-current={active ? "true" : undefined}
                data-section={section}
                onClick={() => onChoose(section)}
                className={joinClasses(
                  "flex h-8 w-full items-center gap-2 rounded px-2.5 text-start text-sm font-medium",
                  active ? "bg-accent/12 text-accent" : "text-fg-muted hover:bg-surface-2 hover:text-fg",
                  transitionClass,
                  focusRingClass,
                )}
              >
                <Icon aria-hidden="true" className="size-4 shrink-0" />
                <span className="truncate">{t(`sections.${section}`)}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}

/** The user's preferences in five sections; the chosen one lives in the address. */
export function SettingsScreen() {
  const { t } = useTranslation("settings");
  const [params, setParams] = useSearchParams();
  const section = settingsSectionOf(params.get(SECTION_PARAM));
  const compact = useWindowWidthClass() === "compact";
  // Moving between sections is not a step back and forth through the program's history.
  const choose = (next: SettingsSection) => setParams(searchForSection(params, next), { replace: true });
  const Section = sectionViews[section];

  return (
    <div className="mx-auto flex w-full max-w-[72rem] flex-col gap-4 p-6" data-settings-section={section}>
      <PageHeader title={t("title")} />
      {/* One tree for both widths: the tabs and the list trade places, while the section's element
          stays where it is, so crossing 1200 px keeps what is open in it (a disclosure, a dialog). */}
      <div className={compact ? "flex flex-col gap-4" : "flex items-start gap-6"}>
        {compact ? (
          <div className="-mx-1 overflow-x-auto px-1">
            <Tabs
              ariaLabel={t("sections.label")}
              value={section}
              onChange={choose}
              tabs={settingsSections.map((value) => ({ value, label: t(`sections.${value}`), icon: sectionIcons[value] }))}
            />
          </div>
        ) : (
          <SettingsSectionNav current={section} onChoose={choose} />
        )}
        <div className="min-w-0 max-w-[44rem] flex-1" role={compact ? "tabpanel" : undefined} aria-label={compact ? t(`sections.${section}`) : undefined}>
          <Section />
        </div>
      </div>
    </div>
  );
}
