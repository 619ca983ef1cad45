/** The batch's cheques as they will print: one at a time, or all as thumbnails drawn only in view. */
import { TriangleAlert } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ChequePreview } from "@/app/cheque";
import { assetUrl } from "@/app/data/assetStore";
import { missingImageLabels } from "@/app/files";
import type { Template } from "@/app/model/template";
import { Badge, Button, ChequePager, Modal, Thumbnail, ThumbnailGrid } from "@/app/ui";
import { strongestMeasure } from "./previewMeasure";
import { reviewWarningTones } from "./review";
import type { RowReview } from "./reviewCache";
import { effectiveLanguage } from "@/app/i18n/languages";

export interface BatchPreviewDialogProps {
  open: boolean;
  onClose(): void;
  entries: readonly RowReview[];
  template: Template;
}

const THUMB_MIN_PX = 180;

/** A cheque drawn once it scrolls into view; until then the thumbnail's empty box. */
function LazyCheque({ entry }: { entry: RowReview }) {
  const box = useRef<HTMLSpanElement | null>(null);
  const [seen, setSeen] = useState(false);
  useEffect(() => {
    const element = box.current;
    if (!element || seen) return;
    if (typeof IntersectionObserver === "undefined") {
      setSeen(true);
      return;
    }
    const observer = new IntersectionObserver((items) => items.some((item) => item.isIntersecting) && setSeen(true), { rootMargin: "200px" });
    observer.observe(element);
    return () => observer.disconnect();
  }, [seen]);
  return (
    <span ref={box} className="block size-full">
      {seen && entry.render && <ChequePreview render={entry.render} />}
    </span>
  );
}

export function BatchPreviewDialog({ open, onClose, entries, template }: BatchPreviewDialogProps) {
  const { t, i18n } = useTranslation(["batch", "transfer"]);
  const lang: "ar" | "en" = effectiveLanguage(i18n.language);
  const [index, setIndex] = useState(0);
  const [all, setAll] = useState(false);
  const [scanUrl, setScanUrl] = useState<string | null>(null);

  useEffect(() => {
    const id = template.backgroundAssetId ?? null;
    setScanUrl(null);
    if (!open || id === null) return;
    let live = true;
    void assetUrl(id)
      .catch(() => null)
      .then((url) => live && setScanUrl(url));
    return () => {
      live = false;
    };
  }, [open, template.backgroundAssetId]);

  const count = entries.length;
  const at = Math.min(index, Math.max(0, count - 1));
  const entry = entries[at] ?? null;
  const measure = strongestMeasure(entry?.render ?? null);
  const missing = missingImageLabels(template, lang);
  const warningIndices = useMemo(() => entries.flatMap((candidate, i) => (candidate.warnings.length > 0 ? [i] : [])), [entries]);
  const missingBadge = missing && (
    <Badge tone="warning" icon={TriangleAlert}>
      {t("transfer:missingImage.prompt")}
    </Badge>
  );
  const size = { widthMm: template.widthMm, heightMm: template.heightMm };

  return (
    <Modal open={open} onClose={onClose} title={all ? t("preview.allTitle") : t("preview.title")} size="xl">
      <div className="flex flex-col gap-3" data-testid="batch-preview">
        {missing && <p className="text-sm text-fg-muted">{t("transfer:missingImage.warning", { labels: missing })}</p>}
        {all ? (
          <>
            <div className="flex flex-wrap items-center gap-2">
              <Button onClick={() => setAll(false)}>{t("preview.one")}</Button>
              {missingBadge}
            </div>
            <div className="max-h-[65vh] overflow-auto p-0.5">
              <ThumbnailGrid minThumbPx={THUMB_MIN_PX} label={t("preview.allTitle")}>
                {entries.map((candidate, i) => {
                  const first = candidate.warnings[0];
                  return (
                    <Thumbnail
                      key={candidate.id}
                      label={t("preview.row", { n: candidate.position })}
                      aspect={size}
                      status={first === undefined ? "ok" : reviewWarningTones[first] === "danger" ? "error" : "warning"}
                      statusLabel={first === undefined ? undefined : t(`review.warnings.${first}`)}
                      selected={i === at}
                      onSelect={() => {
                        setIndex(i);
                        setAll(false);
                      }}
                    >
                      <LazyCheque entry={candidate} />
                    </Thumbnail>
                  );
                })}
              </ThumbnailGrid>
            </div>
          </>
        ) : (
          entry && (
            <ChequePager
              index={at}
              count={count}
              onIndexChange={setIndex}
              positionLabel={t("preview.rowOf", { n: entry.position, count })}
              prevLabel={t("preview.previous")}
              nextLabel={t("preview.next")}
              warningIndices={warningIndices}
              nextWarningLabel={t("preview.nextWarning")}
              onShowAll={() => setAll(true)}
              showAllLabel={t("preview.all")}
              toolbar={missingBadge || undefined}
              warnings={
                <>
                  {scanUrl && <p className="text-sm text-fg-muted">{t("preview.scanNote")}</p>}
                  <div className="flex flex-wrap gap-1">
                    {measure && <Badge tone={measure === "overflow" ? "danger" : "info"}>{t(`preview.measures.${measure}`)}</Badge>}
                    {entry.warnings.map((warning) => (
                      <Badge key={warning} tone={reviewWarningTones[warning]}>
                        {t(`review.warnings.${warning}`)}
                      </Badge>
                    ))}
                  </div>
                </>
              }
            >
              {entry.render && <ChequePreview render={entry.render} backgroundUrl={scanUrl} />}
            </ChequePager>
          )
        )}
      </div>
    </Modal>
  );
}
