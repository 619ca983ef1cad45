import { ChevronRight, FileStack, History, LayoutTemplate, PenLine, Settings } from "lucide-react";
import { Fragment } from "react";
import { AlignmentDialog } from "../features/alignment";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router-dom";
import type { IconSource } from "../app/ui/icon";
import { SegmentedControl } from "../app/ui/SegmentedControl";
import { effectiveLanguage } from "../app/i18n/languages";
import { uiSettingsStore } from "../app/prefs/store";
import { correctionsNoticeStore, useCorrectionsResetNotice } from "../app/print/correctionsNotice";
import { DEFAULT_PROFILE_NAME } from "../app/print/profiles";
import { APP_NAME } from "../app/start/constants";
import { AnimatedOutlet } from "./AnimatedOutlet";
import { AppFrame } from "./AppFrame";
import { BrandMark } from "../app/shell/BrandMark";
import { UpdateBanner } from "../features/updates/UpdateBanner";
import { HelpMenu, LoadingHelpHost } from "../features/help";
import { FrameErrorBoundary } from "./FrameErrorBoundary";
import { OnboardingHost } from "../features/onboarding";
import { crumbsFor, isEditorPath, navItems, navModeFor, railModeFor, type NavKey } from "../app/shell/navigation";
import { NavButton } from "../app/shell/NavButton";
import { useWindowWidthClass } from "../app/shell/useWindowWidthClass";

const navIcons: Readonly<Record<NavKey, IconSource>> = {
  templates: LayoutTemplate,
  fill: PenLine,
  batch: FileStack,
  history: History,
  settings: Settings,
};

/** Lucide's icons at the rail's size and weight. */
const railIcon = (Icon: typeof LayoutTemplate) => <Icon size={16} strokeWidth={1.75} className="size-4 shrink-0" />;

/**
 * The layout route: every screen inside the frame, with the rail entries, the crumbs, the language
 * switch, the printer in use and the corrections notice. A fault of the frame itself shows the
 * frame's own crash view.
 */
export function AppShell() {
  return (
    <FrameErrorBoundary>
      <ShellFrame />
    </FrameErrorBoundary>
  );
}

function ShellFrame() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const widthClass = useWindowWidthClass();
  const navMenu = uiSettingsStore((state) => state.navMenu);
  const notice = useCorrectionsResetNotice(AlignmentDialog);
  const noticeLoaded = correctionsNoticeStore((state) => state.loaded);

  const editor = isEditorPath(pathname);
  const navMode = navModeFor(navMenu, editor, widthClass === "wide");
  const iconsOnly = railModeFor(navMode, editor, widthClass) === "icons";
  // The welcome and the tour wait while the corrections notice has its say.
  const noticePending = !noticeLoaded || notice.banner !== null;

  const nav = (
    <>
      {navItems.map((item) => (
        <div key={item.key} data-tour={item.tour} className={iconsOnly ? "flex justify-center" : undefined}>
          <NavButton icon={railIcon(navIcons[item.key] as typeof LayoutTemplate)} label={t(`nav.${item.key}`)} active={item.isActive(pathname)} onClick={() => navigate(item.path)} />
        </div>
      ))}
      {iconsOnly && (
        <div className="mt-auto flex justify-center pt-2">
          <HelpMenu />
        </div>
      )}
    </>
  );

  return (
    // `data-notice-pending` tells whether the notice may still claim the banner row.
    <div className="contents" data-notice-pending={noticePending}>
      <AppFrame
        brand={<BrandMark name={APP_NAME} />}
        navMode={navMode}
        nav={nav}
        navFooter={
          <>
            <HelpMenu />
            <UpdateBanner variant="rail" />
            <PrinterLabel />
          </>
        }
        header={
          <>
            <Crumbs keys={crumbsFor(pathname)} />
            <div className="ms-auto flex items-center gap-2">
              {iconsOnly && <UpdateBanner variant="header" />}
              <LanguageSwitch />
            </div>
          </>
        }
        banner={notice.banner}
      >
        <AnimatedOutlet />
      </AppFrame>
      {notice.dialog}
      <LoadingHelpHost />
      <OnboardingHost noticePending={noticePending} />
    </div>
  );
}

function Crumbs({ keys }: { keys: string[] }) {
  const { t } = useTranslation();
  return (
    <nav aria-label={t("crumbs.label")} className="min-w-0" data-crumbs="">
      <ol className="flex min-w-0 items-center gap-1.5 text-sm">
        {keys.map((key, index) => {
          const last = index === keys.length - 1;
          return (
            <Fragment key={key}>
              {index > 0 && (
                <li aria-hidden="true" className="flex text-fg-subtle">
                  <ChevronRight size={12} className="size-3 rtl:-scale-x-100" data-crumb-chevron="" />
                </li>
              )}
              <li className={last ? "truncate font-medium text-fg" : "truncate text-fg-muted"} aria-current={last ? "page" : undefined}>
                {t(key)}
              </li>
            </Fragment>
          );
        })}
      </ol>
    </nav>
  );
}

function LanguageSwitch() {
  const { t, i18n } = useTranslation();
  const language = effectiveLanguage(i18n.language);
  const choose = (next: "en" | "ar") => {
    uiSettingsStore.getState().update({ language: next });
    void i18n.changeLanguage(next);
  };
  return (
    <SegmentedControl
      size="sm"
      ariaLabel={t("language.switchTo")}
      value={language}
      onChange={choose}
      options={[
        { value: "en", label: <span lang="en">{t("language.en")}</span> },
        { value: "ar", label: <span lang="ar">{t("language.ar")}</span> },
      ]}
    />
  );
}

/** The printer profile the screens start from, under the rail entries. */
function PrinterLabel() {
  const { t } = useTranslation();
  const stored = uiSettingsStore((state) => state.defaultPrinter);
  const isDefault = stored === "" || stored === DEFAULT_PROFILE_NAME;
  return (
    <div className="min-w-0 text-xs" data-printer-label="">
      <div className="truncate text-rail-fg">{t("shell.printer")}</div>
      <div className="truncate font-medium text-rail-active" dir={isDefault ? undefined : "auto"}>
        {isDefault ? t("settings:printers.defaultName") : stored}
      </div>
    </div>
  );
}
