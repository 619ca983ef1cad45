/**
 * The new-template wizard's screen state and the work behind its buttons. Nothing is stored until
 * Create succeeds; every running step belongs to a generation, and a newer picture or leaving the
 * screen makes the older steps stop without a word.
 */
import { useEffect, useRef, useState } from "react";
import { setTourWizardPicture } from "../../app/tour";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { addAsset, removeAsset } from "../../app/data/assetStore";
import { systemClock } from "../../app/data/repos/shared";
import { getServices } from "../../app/data/services";
import { bankColour, bankNameIn, OTHER_BANK_ID, type Bank } from "../../app/banks";
import { pictureFailureText, pictureMimeType, readPictureFile, type AcceptedPicture } from "../../app/images";
import { useToast } from "../../app/ui";
import type { Template } from "../../app/model/template";
import type { Quad } from "../../app/scan/detect";
import { createExtractor, type Extractor, type Pixels } from "../../app/scan/extract";
import { createWizardTemplate, type CreateTemplateDeps } from "./model/createTemplate";
import {
  backStep,
  DEFAULT_CHEQUE_SIZE,
  followingSide,
  measuredSize,
  nextStep,
  quadProportion,
  stepperClickable,
  stepperTarget,
  wizardBlockReason,
  type BlockReason,
  type SizeMm,
  type StepperId,
  type WizardStep,
} from "./model/wizardRules";
import {
  encodeJpeg,
  isAcceptedPictureFile,
  loadRaster,
  mmPerPxForA4,
  pictureReadFailureText,
  useChequePicture,
  type CornerCheck,
  type Raster,
} from "../../app/scan/picture";
import { errorText } from "@/app/model/errorText";
import { effectiveLanguage } from "@/app/i18n/languages";

export const STRAIGHTENED_WIDTH = 720;

/** What the wizard needs of the program; the page's own unless a test gives others. */
export interface WizardServices extends Omit<CreateTemplateDeps, "warp"> {
  loadRaster(file: File): Promise<Raster>;
  createExtractor(): Extractor;
  readPicture(file: File): Promise<AcceptedPicture>;
  objectUrls: { create(blob: Blob): string; revoke(url: string): void };
}

export const pageWizardServices: WizardServices = {
  loadRaster,
  createExtractor: () => createExtractor(),
  readPicture: (file) => readPictureFile(file),
  encodeJpeg,
  addAsset,
  removeAsset,
  saveTemplate: (template: Template) => getServices().repos.templates.save(template),
  clock: systemClock,
  objectUrls: { create: (blob) => URL.createObjectURL(blob), revoke: (url) => URL.revokeObjectURL(url) },
};

export type Phase = "reading" | "detecting" | null;
export type Running = "confirm" | "create" | null;
export type ScaleSource = Raster["scaleSource"] | "a4";

export interface OwnImage {
  bytes: Uint8Array;
  ext: string;
  url: string;
}

interface Picture {
  raster: Raster;
  /** Millimetres per picture pixel in use, and where it came from. */
  scale: number | null;
  scaleSource: ScaleSource;
  fileName: string;
  check: Omit<CornerCheck, "raster">;
}

export function useNewTemplateWizard(services: WizardServices = pageWizardServices) {
  const { t, i18n } = useTranslation("wizard");
  const { t: common } = useTranslation();
  const toast = useToast();
  const navigate = useNavigate();

  const [step, setStep] = useState<WizardStep>(0);
  const [direction, setDirection] = useState<1 | -1>(1);
  const [search, setSearch] = useState("");
  const [bank, setBank] = useState<Bank | null>(null);
  const [otherName, setOtherName] = useState("");
  const [ownImage, setOwnImage] = useState<OwnImage | null>(null);
  const [phase, setPhase] = useState<Phase>(null);
  const [picture, setPicture] = useState<Picture | null>(null);
  const [corners, setCorners] = useState<Quad | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  const [straightened, setStraightened] = useState<Pixels | null>(null);
  const [preview, setPreview] = useState<Pixels | null>(null);
  const [measured, setMeasured] = useState<SizeMm | null>(null);
  const [widthMm, setWidthMm] = useState<number | null>(DEFAULT_CHEQUE_SIZE.widthMm);
  const [heightMm, setHeightMm] = useState<number | null>(DEFAULT_CHEQUE_SIZE.heightMm);
  const [userSize, setUserSizeState] = useState(false);
  const [keepProportions, setKeepProportions] = useState(true);
  const [name, setName] = useState("");
  const [running, setRunningState] = useState<Running>(null);

  // What the running steps read after an await: the state of that moment, not of their start.
  const generation = useRef(0);
  const busy = useRef(false);
  const userSizeRef = useRef(false);
  const mounted = useRef(true);
  const chequePicture = useChequePicture(services);
  const ownImageUrl = useRef<string | null>(null);

  const setUserSize = (value: boolean) => {
    userSizeRef.current = value;
    setUserSizeState(value);
  };
  const setPhaseBoth = (next: Phase) => {
    busy.current = next !== null;
    setPhase(next);
  };
  const setRunning = (next: Running) => {
    busy.current = next !== null;
    setRunningState(next);
  };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      generation.current += 1;
      chequePicture.close();
      if (ownImageUrl.current) services.objectUrls.revoke(ownImageUrl.current);
      ownImageUrl.current = null;
    };
  }, [services, chequePicture]);

  const language = effectiveLanguage(i18n.language);
  const isOther = bank?.id === OTHER_BANK_ID;
  /** The bank's name in the interface language (the typed one for "other"). */
  const bankLabel = !bank ? "" : isOther ? otherName.trim() : bankNameIn(bank, language);
  const hasPicture = picture !== null;
  // The first-cheque guide counts a loaded picture as its first step; closing the wizard clears that.
  useEffect(() => setTourWizardPicture(hasPicture), [hasPicture]);
  useEffect(() => () => setTourWizardPicture(false), []);
  const anythingRuns = phase !== null || running !== null;

  const blockReason: BlockReason | null = wizardBlockReason({
    step,
    bankChosen: bank !== null,
    otherBank: isOther,
    otherName,
    hasCorners: picture !== null && corners !== null,
    widthMm,
    heightMm,
    name,
  });

  const goTo = (target: WizardStep) => {
    setDirection(target >= step ? 1 : -1);
    if (target === 3 && name.trim() === "" && bankLabel !== "") setName(t("size.defaultName", { bank: bankLabel }));
    // A sure detection skips the corners, so coming back to them is the first time their
    // straightened preview is needed.
    if (target === 2 && preview === null && corners !== null) makePreview(corners);
    setStep(target);
  };

  // ---------------------------------------------------------------------------------------------
  // Previews

  const makePreview = (quad: Quad) => chequePicture.preview(quad, (pixels) => mounted.current && setPreview(pixels));

  const applyMeasured = (size: SizeMm | null) => {
    setMeasured(size);
    if (size && !userSizeRef.current) {
      setWidthMm(size.widthMm);
      setHeightMm(size.heightMm);
    }
  };

  /** Takes the measured size and the straightened image, then the size step. */
  const confirmCorners = async (quad: Quad, scale: number | null) => {
    if (busy.current) return;
    const mine = generation.current;
    setRunning("confirm");
    try {
      applyMeasured(measuredSize(quad, scale));
      const pixels = await chequePicture.straighten(quad, STRAIGHTENED_WIDTH).catch(() => null);
      if (mine !== generation.current) return;
      setStraightened(pixels);
      setRunning(null);
      setDirection(1);
      setStep(3);
      if (name.trim() === "" && bankLabel !== "") setName(t("size.defaultName", { bank: bankLabel }));
    } finally {
      if (mine === generation.current) setRunning(null);
    }
  };

  // ---------------------------------------------------------------------------------------------
  // Reading a picture

  const showDanger = (title: string, body?: string) => {
    if (mounted.current) toast.show({ tone: "danger", title, body });
  };

  const readFile = async (file: File) => {
    if (busy.current) return;
    if (!isAcceptedPictureFile(file)) {
      showDanger(common("scanPicture.unsupported"));
      return;
    }
    const mine = ++generation.current;
    const stale = () => mine !== generation.current;
    try {
      const read = await chequePicture.read(file, { stale, phase: setPhaseBoth });
      if (!read) return;
      const { raster, ...check } = read.check;
      setPicture({ raster, scale: raster.mmPerPx, scaleSource: raster.scaleSource, fileName: file.name, check });
      setCorners(check.start);
      setEditorKey((key) => key + 1);
      setStraightened(null);
      setPreview(null);
      setMeasured(null);
      if (!userSizeRef.current) {
        setWidthMm(DEFAULT_CHEQUE_SIZE.widthMm);
        setHeightMm(DEFAULT_CHEQUE_SIZE.heightMm);
      }
      setPhaseBoth(null);
      if (check.outcome === "sure") {
        await confirmCorners(check.start, raster.mmPerPx);
      } else {
        setDirection(1);
        setStep(2);
        makePreview(check.start);
      }
    } catch (failure) {
      if (stale()) return;
      showDanger(pictureReadFailureText(common, failure));
    } finally {
      if (!stale()) setPhaseBoth(null);
    }
  };

  const startWithoutScan = () => {
    if (busy.current) return;
    generation.current += 1;
    chequePicture.forget();
    setPicture(null);
    setCorners(null);
    setStraightened(null);
    setPreview(null);
    setMeasured(null);
    if (!userSizeRef.current) {
      setWidthMm(DEFAULT_CHEQUE_SIZE.widthMm);
      setHeightMm(DEFAULT_CHEQUE_SIZE.heightMm);
    }
    goTo(3);
  };

  const resetCorners = () => {
    if (!picture || busy.current) return;
    setCorners(picture.check.start);
    setEditorKey((key) => key + 1);
    makePreview(picture.check.start);
  };

  // ---------------------------------------------------------------------------------------------
  // The bank and its own image

  const chooseBank = (next: Bank) => setBank(next);

  const dropOwnImage = () => {
    if (ownImageUrl.current) services.objectUrls.revoke(ownImageUrl.current);
    ownImageUrl.current = null;
    setOwnImage(null);
  };

  const readOwnImage = async (file: File) => {
    try {
      const accepted = await services.readPicture(file);
      if (!mounted.current) return;
      dropOwnImage();
      const url = services.objectUrls.create(new Blob([accepted.bytes.slice()], { type: pictureMimeType(accepted.ext) }));
      ownImageUrl.current = url;
      setOwnImage({ bytes: accepted.bytes, ext: accepted.ext, url });
    } catch (failure) {
      showDanger(pictureFailureText(failure, common, errorText));
    }
  };

  // ---------------------------------------------------------------------------------------------
  // Size and name

  const proportion = corners ? quadProportion(corners) : null;
  const follows = keepProportions && picture !== null && proportion !== null;

  const typeWidth = (value: number | null) => {
    setUserSize(true);
    setWidthMm(value);
    if (follows && value !== null) setHeightMm(followingSide("width", value, proportion));
  };
  const typeHeight = (value: number | null) => {
    setUserSize(true);
    setHeightMm(value);
    if (follows && value !== null) setWidthMm(followingSide("height", value, proportion));
  };
  const choosePreset = (preset: SizeMm) => {
    setUserSize(true);
    setWidthMm(preset.widthMm);
    setHeightMm(preset.heightMm);
  };
  const assumeA4 = () => {
    if (!picture || !corners) return;
    const scale = mmPerPxForA4(picture.raster.image.width, picture.raster.image.height);
    setPicture({ ...picture, scale, scaleSource: "a4" });
    setUserSize(false);
    applyMeasured(measuredSize(corners, scale));
  };

  // ---------------------------------------------------------------------------------------------
  // Creating

  const create = async () => {
    if (!bank || widthMm === null || heightMm === null || busy.current || blockReason !== null) return;
    setRunning("create");
    const extractorNow = chequePicture.extractor();
    try {
      const saved = await createWizardTemplate(
        {
          name,
          bankName: isOther ? otherName.trim() : bank.nameEn,
          bankColor: isOther ? bankColour(otherName.trim() || "Other") : bank.color,
          widthMm,
          heightMm,
          scan: picture && corners ? { image: picture.raster.image, corners } : null,
          ownImage: ownImage ? { bytes: ownImage.bytes, ext: ownImage.ext } : null,
        },
        { ...services, warp: (image, quad, width, height) => extractorNow.warp(image, quad, width, height) },
      );
      if (!mounted.current) return;
      setRunning(null);
      navigate(`/templates/${saved.id}`, { replace: true });
    } catch (failure) {
      if (!mounted.current) return;
      setRunning(null);
      toast.show({ tone: "danger", title: t("size.createFailed"), body: errorText(failure), durationMs: 0 });
    }
  };

  // ---------------------------------------------------------------------------------------------
  // Moving

  const next = () => {
    if (anythingRuns || blockReason !== null) return;
    goTo(nextStep(step, hasPicture));
  };
  const back = () => {
    if (anythingRuns || step === 0) return;
    goTo(backStep(step, hasPicture));
  };
  const bankSettled = wizardBlockReason({ step: 0, bankChosen: bank !== null, otherBank: isOther, otherName, hasCorners: false, widthMm, heightMm, name }) === null;
  const canClickStep = (id: StepperId) => !anythingRuns && stepperClickable(id, { step, hasPicture, bankSettled });
  const stepperClick = (id: StepperId) => {
    if (!canClickStep(id)) return;
    goTo(stepperTarget(id, hasPicture));
  };

  return {
    step,
    direction,
    search,
    setSearch,
    bank,
    chooseBank,
    isOther,
    bankLabel,
    otherName,
    setOtherName,
    ownImage,
    readOwnImage,
    removeOwnImage: dropOwnImage,
    phase,
    picture,
    corners,
    setCorners,
    editorKey,
    straightened,
    preview,
    measured,
    widthMm,
    heightMm,
    userSize,
    keepProportions,
    setKeepProportions,
    name,
    setName,
    running,
    anythingRuns,
    blockReason,
    readFile,
    browseFailed: (failure: unknown) => showDanger(pictureReadFailureText(common, failure)),
    startWithoutScan,
    resetCorners,
    makePreview,
    confirm: () => (picture && corners ? void confirmCorners(corners, picture.scale) : undefined),
    useAnotherPicture: () => goTo(1),
    checkCorners: () => goTo(2),
    typeWidth,
    typeHeight,
    choosePreset,
    assumeA4,
    create,
    next,
    back,
    canClickStep,
    stepperClick,
  };
}

export type WizardModel = ReturnType<typeof useNewTemplateWizard>;
