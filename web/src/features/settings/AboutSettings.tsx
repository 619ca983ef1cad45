import { Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { isDesktopShell } from "../../app/platform/shell";
import { BrandMark } from "../../app/shell";
import { APP_NAME, APP_VERSION } from "../../app/start/constants";
import { IconButton, SectionCard, useToast } from "../../app/ui";
import { SettingsRow } from "./SettingsRow";

/** The program's folder for the database and pictures, once the host has said where it is. */
function useDataFolder(): string | null {
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopShell()) return;
    let current = true;
    import("../../app/platform/path")
      .then(({ appDataDir }) => appDataDir())
      .then(
        (path) => current && typeof path === "string" && path !== "" && setFolder(path),
        (error: unknown) => console.warn("settings: the data folder could not be read", error),
      );
    return () => {
      current = false;
    };
  }, []);
  return folder;
}

/** The version, the privacy promise and, in the desktop program, where the data lives. */
export function AboutSettings() {
  const { t } = useTranslation("settings");
  const toast = useToast();
  const folder = useDataFolder();

  const copy = (path: string) => {
    // The path stays on the screen, selectable, whatever the clipboard does; a refusal (no clipboard,
    // no user gesture, a platform that declines) sends the user to it. The write starts within the
    // click that allows it.
    const write = async () => navigator.clipboard.writeText(path);
    write().then(
      () => toast.show({ tone: "success", title: t("about.copied") }),
      () => toast.show({ tone: "warning", title: t("about.copyFailed") }),
    );
  };

  return (
    <SectionCard title={t("sections.about")}>
      <div className="flex flex-col gap-3">
        <BrandMark name={APP_NAME} size="lg" />
        <SettingsRow label={t("about.version")}>
          <span className="font-mono text-sm text-fg" dir="ltr" data-app-version="">
            {APP_VERSION}
          </span>
        </SettingsRow>
        <p className="m-0 text-sm text-fg-muted">{t("about.privacy")}</p>
        {folder !== null && (
          <div className="flex flex-col gap-1 border-t border-border pt-3" data-data-folder="">
            <span className="text-sm font-medium text-fg">{t("about.dataFolder")}</span>
            <div className="flex min-w-0 items-center gap-2">
              <code className="min-w-0 flex-1 font-mono text-xs break-all text-fg-muted select-all" dir="ltr" data-data-folder-path="">
                {folder}
              </code>
              <IconButton icon={Copy} label={t("about.openFolder")} onClick={() => copy(folder)} />
            </div>
          </div>
        )}
      </div>
    </SectionCard>
  );
}
