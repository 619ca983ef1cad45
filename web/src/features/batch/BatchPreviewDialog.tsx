/** The batch's cheques as they will print: one at a time, or all as thumbnails drawn only in view. */
import { ChevronLeft, ChevronRight, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ChequePreview } from "@/app/cheque";
import { assetUrl } from "@/app/data/assetStore";
import { missingImageLabels } from "@/app/files";
import type { Template } from "@/app/model/template";
import { Badge, Button, Modal, ThumbnailGrid } from "@/app/ui";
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

/** A thumbnail drawn once it scrolls into view; until then an empty box of the cheque's shape. */
function LazyThumb({ entry, label, onOpen }: { entry: RowReview; label: string; onOpen(): void }) {
  const box = useRef<HTMLButtonElement | null>(null);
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
  const { t } = useTranslation("batch");
  const first = entry.warnings[0];
  return (
    <button ref={box} type="button" onClick={onOpen} className="flex flex-col gap-1 rounded border border-border bg-surface p-2 text-start" data-testid="batch-thumb">
      <div style={{ aspectRatio: `${entry.snapshot.snapshot.widthMm} / ${entry.snapshot.snapshot.heightMm}` }} className="w-full">
        {seen && entry.render && <ChequePreview render={entry.render} />}
      </div>
      <span className="text-sm">{label}</span>
      {first && <Badge tone={reviewWarningTones[first]}>{t(`review.warnings.${first}`)}</Badge>}
    </button>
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
  const anyWarnings = entries.some((candidate) => candidate.warnings.length > 0);
  const nextWarning = () => {
    for (let step = 1; step <= count; step++) {
      const i = (at + step) % count;
      if (entries[i]!.warnings.length > 0) {
        setIndex(i);
        return;
      }
    }
  };

  return (
    <Modal open={open} onClose={onClose} title={all ? t("preview.allTitle") : t("preview.title")} size="xl">
      <div className="flex flex-col gap-3" data-testid="batch-preview">
        <div className="flex flex-wrap items-center gap-2">
          <Button onClick={() => setAll((value) => !value)}>{all ? t("preview.one") : t("preview.all")}</Button>
          {missing && (
            <Badge tone="warning" icon={TriangleAlert}>
              {t("transfer:missingImage.prompt")}
            </Badge>
          )}
        </div>
        {missing && (
          <p className="text-sm text-fg-muted">
            {t("transfer:missingImage.warning", { labels: missing })}
          </p>
        )}
        {all ? (
          <div className="max-h-[65vh] overflow-auto">
            <ThumbnailGrid minThumbPx={THUMB_MIN_PX} label={t("preview.allTitle")}>
              {entries.map((candidate, i) => (
                <LazyThumb
                  key={candidate.id}
                  entry={candidate}
                  label={t("preview.row", { n: candidate.position })}
                  onOpen={() => {
                    setIndex(i);
                    setAll(false);
                  }}
                />
              ))}
            </ThumbnailGrid>
          </div>
        ) : (
          entry && (
            <>
              <div className="flex flex-wrap items-center gap-2">
                <Button icon={ChevronLeft} disabled={at === 0} onClick={() => setIndex(at - 1)} ariaLabel={t("preview.previous")}>
                  {t("preview.previous")}
                </Button>
                <span dir="auto">{t("preview.rowOf", { n: entry.position, count })}</span>
                <Button iconEnd={ChevronRight} disabled={at >= count - 1} onClick={() => setIndex(at + 1)}>
                  {t("preview.next")}
                </Button>
                {anyWarnings && <Button onClick={nextWarning}>{t("preview.nextWarning")}</Button>}
              </div>
              {entry.render && <ChequePreview render={entry.render} backgroundUrl={scanUrl} />}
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
          )
        )}
      </div>
    </Modal>
  );
}
