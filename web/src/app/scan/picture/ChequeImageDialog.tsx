/**
 * Adds or replaces the scan shown behind a template's fields: a picture is read, the cheque
 * found in it, its corners checked by the user, and the straightened cheque stored as an asset.
 */
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { addAsset as pageAddAsset, type NewAssetFile } from "../../data/assetStore";
import { hostBrowse, type FileFilter } from "../../files";
import { Button, DropZone, Modal, NoticeBanner, Spinner } from "../../ui";
import type { Picture, Quad } from "../detect";
import { createExtractor as createPageExtractor, type Extractor } from "../extract";
import type { CornerCheck } from "./cornerCheck";
import { CornerEditor } from "./CornerEditor";
import { encodeJpeg, loadRaster, type Raster } from "./raster";
import { pictureReadFailureText } from "./readFailureText";
import { storedScanSize } from "./sizes";
import { useChequePicture } from "./useChequePicture";
import { errorText } from "@/app/model/errorText";

export const ACCEPTED_PICTURE_TYPES = "application/pdf,image/png,image/jpeg";
/** The host's open dialog offers the same files. */
export const PICTURE_FILE_FILTERS: readonly FileFilter[] = [{ name: "PDF, PNG, JPEG", extensions: ["pdf", "png", "jpg", "jpeg"] }];
const ACCEPTED_NAME = /\.(pdf|png|jpe?g)$/i;
const ACCEPTED_TYPES = new Set(ACCEPTED_PICTURE_TYPES.split(","));

/** What the dialog needs of the program; the page's own unless a caller gives others. */
export interface ChequeImageServices {
  addAsset(input: NewAssetFile): Promise<{ id: string }>;
  createExtractor(): Extractor;
  loadRaster(file: File): Promise<Raster>;
}

const pageServices: ChequeImageServices = { addAsset: pageAddAsset, createExtractor: () => createPageExtractor(), loadRaster };

export interface ChequeImageDialogProps {
  /** The dialog is open while it is set. */
  template: { widthMm: number; heightMm: number } | null;
  onClose: () => void;
  onSaved: (assetId: string) => void;
  services?: ChequeImageServices;
}

type Phase = "reading" | "detecting" | "saving" | null;

export const isAcceptedPictureFile = (file: { name: string; type: string }) => ACCEPTED_NAME.test(file.name) || ACCEPTED_TYPES.has(file.type);

export function ChequeImageDialog({ template, onClose, onSaved, services = pageServices }: ChequeImageDialogProps) {
  const { t } = useTranslation();
  const open = template !== null;
  const [phase, setPhase] = useState<Phase>(null);
  const [error, setError] = useState<string | null>(null);
  const [check, setCheck] = useState<CornerCheck | null>(null);
  const [corners, setCorners] = useState<Quad | null>(null);
  const [preview, setPreview] = useState<Picture | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  // Every file and every closing starts a new generation; a step of an older one stops silently.
  const generation = useRef(0);
  const phaseRef = useRef<Phase>(null);
  const picture = useChequePicture(services);

  const setPhaseBoth = (next: Phase) => {
    phaseRef.current = next;
    setPhase(next);
  };

  useEffect(() => {
    if (!open) return;
    generation.current += 1;
    setPhaseBoth(null);
    setError(null);
    setCheck(null);
    setCorners(null);
    setPreview(null);
    return () => {
      generation.current += 1;
      phaseRef.current = null;
      picture.close();
    };
  }, [open, picture]);

  const makePreview = (quad: Quad) => picture.preview(quad, setPreview);

  const readFile = async (file: File) => {
    if (phaseRef.current !== null) return;
    if (!isAcceptedPictureFile(file)) {
      setError(t("scanPicture.unsupported"));
      return;
    }
    const mine = ++generation.current;
    const stale = () => mine !== generation.current;
    setError(null);
    try {
      const read = await picture.read(file, { stale, phase: setPhaseBoth });
      if (!read) return;
      setCheck(read.check);
      setCorners(read.check.start);
      setEditorKey((key) => key + 1);
      setPreview(null);
      makePreview(read.check.start);
    } catch (failure) {
      if (stale()) return;
      setError(pictureReadFailureText(t, failure));
    } finally {
      if (!stale()) setPhaseBoth(null);
    }
  };

  const reset = () => {
    if (!check) return;
    setCorners(check.start);
    setEditorKey((key) => key + 1);
    makePreview(check.start);
  };

  const useAnother = () => {
    setCheck(null);
    setCorners(null);
    setPreview(null);
    picture.forget();
  };

  const confirm = async () => {
    if (!template || !check || !corners || phaseRef.current !== null) return;
    const mine = generation.current;
    setError(null);
    setPhaseBoth("saving");
    try {
      const size = storedScanSize(template.widthMm, template.heightMm);
      const pixels = await picture.extractor().warp(check.raster.image, corners, size.width, size.height);
      const bytes = await encodeJpeg(pixels);
      const asset = await services.addAsset({ kind: "cheque_scan", bytes, ext: "jpg", wPx: size.width, hPx: size.height });
      if (mine !== generation.current) return;
      setPhaseBoth(null);
      onSaved(asset.id);
    } catch (failure) {
      if (mine !== generation.current) return;
      setPhaseBoth(null);
      setError(`${t("chequeImage.saveFailed")}: ${errorText(failure)}`);
    }
  };

  const saving = phase === "saving";
  const busy = phase !== null;
  // While saving, the footer stays with Confirm busy and the body shows the running phase.
  const showCheck = check !== null && corners !== null && (phase === null || saving);

  const footer = showCheck ? (
    <>
      <Button onClick={reset} disabled={busy}>
        {t("chequeImage.reset")}
      </Button>
      <Button onClick={useAnother} disabled={busy}>
        {t("chequeImage.another")}
      </Button>
      <Button variant="primary" onClick={() => void confirm()} loading={saving} disabled={busy && !saving}>
        {t("chequeImage.confirm")}
      </Button>
    </>
  ) : (
    <Button onClick={onClose} data-cheque-image-cancel="">
      {t("chequeImage.cancel")}
    </Button>
  );

  return (
    <Modal open={open} size="xl" title={t("chequeImage.title")} onClose={() => (saving ? undefined : onClose())} dismissible={!saving} footer={footer}>
      <div data-add-cheque-image="" data-screen-only="true" className="flex flex-col gap-3">
        {error && (
          <p role="alert" data-cheque-image-error="" className="rounded-md bg-danger/8 px-3 py-2 text-sm text-danger">
            {error}
          </p>
        )}
        {busy ? (
          <div className="flex flex-col items-center gap-3 py-10" data-phase={phase}>
            <Spinner size="lg" />
            <p role="status" className="text-sm text-info">
              {t(phase === "detecting" ? "chequeImage.detecting" : "chequeImage.reading")}
            </p>
          </div>
        ) : showCheck ? (
          <>
            <NoticeBanner
              placement="inline"
              tone={check.outcome === "sure" ? "success" : "info"}
              title={t(check.outcome === "sure" ? "chequeImage.found.title" : "chequeImage.check.title")}
              body={t(check.outcome === "sure" ? "chequeImage.found.body" : check.oneBit ? "chequeImage.check.oneBit" : "chequeImage.check.body")}
            />
            <CornerEditor
              key={editorKey}
              image={check.raster.image}
              quad={corners}
              onChange={setCorners}
              onRelease={makePreview}
              onConfirm={() => void confirm()}
              doubtful={check.doubtful}
              targets={check.targets}
              preview={preview}
            />
            <p className="text-xs text-fg-subtle">{t("chequeImage.keys")}</p>
          </>
        ) : (
          <>
            <p className="text-sm text-fg-muted">{t("chequeImage.intro")}</p>
            <DropZone
              accept={ACCEPTED_PICTURE_TYPES}
              label={t("chequeImage.drop")}
              hint={t("chequeImage.dropHint")}
              browseLabel={t("chequeImage.choose")}
              disabled={busy}
              onFiles={(files) => files[0] && void readFile(files[0])}
              onBrowse={hostBrowse(
                PICTURE_FILE_FILTERS,
                (file) => void readFile(file),
                (failure) => setError(pictureReadFailureText(t, failure)),
              )}
            />
          </>
        )}
      </div>
    </Modal>
  );
}
