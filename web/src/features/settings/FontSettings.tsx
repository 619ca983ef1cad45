import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { cssFontFamily, fontCatalogue, loadPrintFonts } from "../../app/render";
import { useWindowWidthClass } from "../../app/shell";
import { SectionCard } from "../../app/ui";

/** A sample line in each bundled print font. */
export function FontSettings() {
  const { t } = useTranslation("settings");
  const wide = useWindowWidthClass() !== "compact";

  useEffect(() => {
    loadPrintFonts().catch((error: unknown) => console.warn("settings: the print fonts could not be loaded", error));
  }, []);

  return (
    <SectionCard title={t("sections.fonts")}>
      <p className="m-0 mb-3 text-xs text-fg-subtle">{t("fonts.hint")}</p>
      <ul className="m-0 flex list-none flex-col p-0">
        {fontCatalogue.map((font) => {
          const arabic = font.script === "arabic";
          return (
            <li
              key={font.family}
              className={wide ? "grid grid-cols-[12rem_minmax(0,1fr)] items-baseline gap-4 border-b border-border py-2 last:border-b-0" : "flex flex-col gap-1 border-b border-border py-2 last:border-b-0"}
              data-font={font.family}
            >
              <span className="text-sm text-fg-muted" dir="ltr">
                {font.family}
              </span>
              <span className="min-w-0 text-lg text-fg" dir={arabic ? "rtl" : "ltr"} lang={arabic ? "ar" : "en"} style={{ fontFamily: cssFontFamily(font.family) }}>
                {t(arabic ? "fonts.sampleAr" : "fonts.sampleLatin")}
              </span>
            </li>
          );
        })}
      </ul>
    </SectionCard>
  );
}

