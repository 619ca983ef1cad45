/** The preview column of the fill screen: the cheque as it will print, and what stands in its way. */
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ChequePreview } from "@/app/cheque";
import type { RunLanguage } from "@/app/model/language";
import type { TemplateLanguages } from "@/app/model/template";
import type { ChequeRender } from "@/app/render";
import { RunLanguagePicker } from "@/app/run";
import { NoticeBanner, Spinner, Switch } from "@/app/ui";

export interface FillPreviewProps {
  render: ChequeRender | null;
  runLanguage: RunLanguage;
  onRunLanguage: (value: RunLanguage) => void;
  templateLanguages: TemplateLanguages;
  followsPayee: RunLanguage | null;
  showScan: boolean;
  onShowScan: (shown: boolean) => void;
  scanUrl: string | null;
  /** Labels of the fields whose text does not fit; empty when all fit. */
  overflowLabels: readonly string[];
  /**
   * An amount was typed that is not above zero (or not an amount): printing and the PDF are off,
   * and the banner says so. An empty field says it in the warnings alone.
   */
  amountBlocked: boolean;
  missingImages: string;
  printerCaption: ReactNode;
  warnings: readonly string[];
}

export function FillPreview(props: FillPreviewProps) {
  const { t } = useTranslation(["fill", "common", "transfer"]);
  const { render } = props;
  return (
    <section className="flex min-w-0 flex-col gap-3" aria-labelledby="fill-preview-heading">
      <div className="flex flex-wrap items-start justify-between gap-x-4 gap-y-2">
        <h2 id="fill-preview-heading" className="m-0 text-base font-semibold text-fg">
          {t("preview")}
        </h2>
        <Switch checked={props.showScan} onChange={props.onShowScan} label={t("showScan")} />
      </div>
      <RunLanguagePicker
        value={props.runLanguage}
        onChange={props.onRunLanguage}
        templateLanguages={props.templateLanguages}
        caption={false}
        followsPayee={props.followsPayee}
      />
      {props.overflowLabels.length > 0 && (
        <div role="alert" data-blocked="">
          <NoticeBanner tone="danger" placement="inline" role="none" title={t("blocked.title", { labels: props.overflowLabels.join(" · ") })} body={t("blocked.body")} />
        </div>
      )}
      {props.amountBlocked && (
        <div data-blocked-amount="">
          <NoticeBanner tone="warning" placement="inline" role="none" title={t("blockedAmount.title")} body={t("blockedAmount.body")} />
        </div>
      )}
      {props.missingImages !== "" && (
        <div data-missing-images="">
          <NoticeBanner
            tone="warning"
            placement="inline"
            role="none"
            title={t("transfer:missingImage.prompt")}
            body={t("transfer:missingImage.warning", { labels: props.missingImages })}
          />
        </div>
      )}
      <div className="min-w-0 rounded-md border border-border bg-surface-2 p-4" data-fill-preview="">
        {render ? (
          <ChequePreview render={render} backgroundUrl={props.showScan ? props.scanUrl : null} />
        ) : (
          <div className="flex min-h-40 items-center justify-center gap-2 text-sm text-fg-subtle">
            <Spinner size="sm" />
            {t("common:state.loading")}
          </div>
        )}
      </div>
      <div className="flex flex-col gap-1 text-xs text-fg-subtle">
        <p className="m-0" data-printer-caption="">
          {props.printerCaption}
        </p>
        <p className="m-0">{t("scanNeverPrinted")}</p>
      </div>
      {props.warnings.length > 0 && (
        <div className="flex flex-col gap-1" data-fill-warnings="">
          <p className="m-0 text-sm font-medium text-warning">{t("warningCount", { count: props.warnings.length })}</p>
          <ul className="m-0 flex list-disc flex-col gap-0.5 ps-5 text-sm text-fg-muted">
            {props.warnings.map((warning, index) => (
              <li key={index} dir="auto">
                {warning}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
