/**
 * The first-cheque guide's model: which of its eight steps the database and the printer setups
 * show as done, and where each step's "Show me" takes the user.
 */
import { isDatePattern } from "@/app/model/datePattern";
import { printsText } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import type { PrinterSetup } from "@/app/data/repos";
import { isEditorPath } from "@/app/shell/navigation";
import type { ShowMeHintRequest } from "@/app/tour";
import { tourAnchor } from "./tourSteps";

export const guideSteps = ["blank", "corners", "size", "fields", "languages", "test", "adjust", "print"] as const;
export type GuideStep = (typeof guideSteps)[number];

export interface GuideFacts {
  templates: readonly Template[];
  setups: readonly PrinterSetup[];
  /** Printed cheques of every template together. */
  printedCheques: number;
  wizardPicture: boolean;
}

export interface GuideProgressItem {
  id: GuideStep;
  done: boolean;
  /** The first step that is not done. */
  active: boolean;
}

/** The facts are read again this often while the card shows or a hint waits. */
export const GUIDE_REFRESH_MS = 5000;

/** The pages the card shows on: the templates list and the template editor. */
export function isGuidePage(path: string): boolean {
  return path === "/" || isEditorPath(path);
}

const isDateField = (field: Field) => field.type === "date" || field.type === "date_boxes";
const visibleFields = (template: Template) => template.fields.filter((field) => !field.hidden);

function placesEveryField(template: Template): boolean {
  const types = new Set(visibleFields(template).map((field) => field.type));
  return (types.has("date") || types.has("date_boxes")) && types.has("payee") && types.has("amount_words") && types.has("amount_number");
}

function hasValidDate(field: Field): boolean {
  if (field.hidden) return false;
  if (field.type === "date") return isDatePattern(field.date?.pattern);
  if (field.type === "date_boxes") return isDatePattern(field.boxes?.format);
  return false;
}

function languagesChosen(template: Template): boolean {
  return (
    ["both", "ar", "en"].includes(template.languages) &&
    template.fields.every((field) => field.lang === "ar" || field.lang === "en") &&
    template.fields.some(hasValidDate)
  );
}

export function guideStepDone(step: GuideStep, facts: GuideFacts): boolean {
  const hasTemplate = facts.templates.length > 0;
  switch (step) {
    case "blank":
      return hasTemplate || facts.wizardPicture;
    case "corners":
    case "size":
      return hasTemplate;
    case "fields":
      return facts.templates.some(placesEveryField);
    case "languages":
      return facts.templates.some(languagesChosen);
    case "test":
      return facts.setups.some((setup) => setup.testPrintedAt !== null);
    case "adjust":
      return facts.setups.some((setup) => setup.testPrintedAt !== null && setup.correctionsSavedAt !== null);
    case "print":
      return facts.printedCheques >= 1;
  }
}

export function guideProgress(facts: GuideFacts): GuideProgressItem[] {
  let activeFound = false;
  return guideSteps.map((id) => {
    const done = guideStepDone(id, facts);
    const active = !done && !activeFound;
    if (active) activeFound = true;
    return { id, done, active };
  });
}

function newestTemplate(templates: readonly Template[]): Template | null {
  let newest: Template | null = null;
  for (const template of templates) if (!newest || template.createdAt > newest.createdAt) newest = template;
  return newest;
}

const wizardLead = { copy: "blank", anchors: [tourAnchor("wizard-steps")], placement: "bottom" } as const;
const WIZARD_PATH = "/templates/new";
const PRINTERS_PATH = "/settings?section=printers";

/** Where "Show me" on `step` takes the user and what its bubble points at. */
export function guideHintFor(step: GuideStep, facts: GuideFacts, lastTemplateId: string | null): ShowMeHintRequest {
  const fallback: ShowMeHintRequest = { step, copy: "blank", path: "/", anchors: [tourAnchor("new")], placement: "bottom" };
  const newest = newestTemplate(facts.templates);
  switch (step) {
    case "blank":
      return fallback;
    case "corners":
      return { step, copy: step, path: WIZARD_PATH, anchors: [tourAnchor("corners"), tourAnchor("corners-check")], placement: "top", lead: wizardLead };
    case "size":
      return { step, copy: step, path: WIZARD_PATH, anchors: [tourAnchor("size")], placement: "end", lead: wizardLead };
    case "fields":
      return newest ? { step, copy: step, path: `/templates/${newest.id}`, anchors: [tourAnchor("palette")], placement: "end" } : fallback;
    case "languages": {
      if (!newest) return fallback;
      const path = `/templates/${newest.id}`;
      const field = newest.fields.find(isDateField) ?? newest.fields.find((candidate) => !candidate.hidden && printsText(candidate));
      return field
        ? { step, copy: step, path, anchors: ['[data-panel-section="what"]'], placement: "start", focus: { templateId: newest.id, fieldId: field.id } }
        : { step, copy: step, path, anchors: ["[data-field-languages]"], placement: "start" };
    }
    case "test":
      return { step, copy: step, path: PRINTERS_PATH, anchors: [tourAnchor("alignment-test")], placement: "end", reveal: "[data-feeding-guide]" };
    case "adjust":
      return { step, copy: step, path: PRINTERS_PATH, anchors: [tourAnchor("nudge")], placement: "top" };
    case "print": {
      const template = facts.templates.find((candidate) => candidate.id === lastTemplateId) ?? newest;
      return template ? { step, copy: step, path: `/fill/${template.id}`, anchors: [tourAnchor("print")], placement: "bottom" } : fallback;
    }
  }
}
