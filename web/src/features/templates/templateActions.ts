// Duplicating and deleting a template, with the repository and file store passed in so the
// decisions can be tried on an in-memory database.
import type { TemplatesRepo } from "@/app/data/repos";
import type { Template } from "@/app/model/template";
import { unusedTemplateAssets } from "./templatesModel";

export interface CopyParts {
  newId: () => string;
  nowIso: () => string;
  copyName: (name: string) => string;
}

/** A copy under a new id and name; fields, scan and pictures stay shared with the original. */
export function templateCopy(template: Template, parts: CopyParts): Template {
  const now = parts.nowIso();
  return { ...template, id: parts.newId(), name: parts.copyName(template.name), createdAt: now, updatedAt: now };
}

export interface DeleteParts {
  templates: Pick<TemplatesRepo, "list" | "remove" | "count">;
  removeAsset: (id: string) => Promise<void>;
}

/**
 * Removes the template, then the files only it used. Fails only when the template itself could not
 * be removed; tidying the files is best effort.
 */
export async function deleteTemplate(template: Template, parts: DeleteParts): Promise<void> {
  await parts.templates.remove(template.id);
  try {
    const [remaining, rows] = await Promise.all([parts.templates.list(), parts.templates.count()]);
    // A row the list could not read (one saved by a newer version) may share these files: keep them.
    if (remaining.length < rows) return;
    for (const id of unusedTemplateAssets(template, remaining)) await parts.removeAsset(id).catch(() => undefined);
  } catch {
    // The template is gone; a file left behind costs only disk space.
  }
}
