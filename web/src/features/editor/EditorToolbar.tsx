/**
 * The editor's tool row: undo and redo, aligning, snapping, locking, duplicating and deleting,
 * showing the palette and the properties; then the hint caption, the warning tags and the zoom.
 */
import {
  AlignCenterVertical,
  AlignEndHorizontal,
  AlignEndVertical,
  AlignStartHorizontal,
  AlignStartVertical,
  AlignCenterHorizontal,
  Copy,
  Lock,
  LockOpen,
  Magnet,
  OctagonAlert,
  PanelLeft,
  PanelRight,
  Redo2,
  StretchHorizontal,
  Trash2,
  TriangleAlert,
  Undo2,
} from "lucide-react";
import { useTranslation } from "react-i18next";
import { OverflowToolbar, Tooltip, ZoomControl, type ToolbarItem } from "@/app/ui";
import { focusRingClass, joinClasses, transitionClass } from "@/app/theme";
import type { Template } from "@/app/model/template";
import { editorStore, MAX_USER_ZOOM, MIN_USER_ZOOM, useEditorSlice } from "./editorStore";
import type { EditorWarnings } from "./warnings";
import { selectedFieldIds } from "./zoneEdit";

// Icons that point along the reading direction turn round in right-to-left layouts.
const mirrored = (Icon: typeof Undo2) => <Icon className="size-4 shrink-0 rtl:-scale-x-100" />;

export interface EditorToolbarProps {
  template: Template;
  warnings: EditorWarnings;
  paletteShown: boolean;
  onTogglePalette: () => void;
  propertiesShown: boolean;
  onToggleProperties: () => void;
  /** Wide windows have room for the keys caption. */
  showCaption: boolean;
}

export function EditorToolbar({ template, warnings, paletteShown, onTogglePalette, propertiesShown, onToggleProperties, showCaption }: EditorToolbarProps) {
  const { t } = useTranslation("editor");
  const { selection, canUndo, canRedo, snap, userZoom } = useEditorSlice((s) => ({
    selection: s.selection,
    canUndo: s.past.length > 0,
    canRedo: s.future.length > 0,
    snap: s.snap,
    userZoom: s.userZoom,
  }));
  const state = editorStore.getState;
  const fieldIds = selectedFieldIds(template, selection);
  const hasSelection = fieldIds.size > 0;
  const allLocked = hasSelection && template.fields.every((field) => !fieldIds.has(field.id) || field.locked);

  const items: ToolbarItem[] = [
    { id: "undo", label: t("toolbar.undo"), icon: mirrored(Undo2), onClick: () => state().undo(), disabled: !canUndo, priority: 9 },
    { id: "redo", label: t("toolbar.redo"), icon: mirrored(Redo2), onClick: () => state().redo(), disabled: !canRedo, priority: 9 },
    { id: "al", label: t("toolbar.alignLeft"), icon: AlignStartVertical, onClick: () => state().alignSelection("left"), disabled: !hasSelection, priority: 3, separatorBefore: true },
    { id: "at", label: t("toolbar.alignTop"), icon: AlignStartHorizontal, onClick: () => state().alignSelection("top"), disabled: !hasSelection, priority: 3 },
    { id: "sw", label: t("toolbar.sameWidth"), icon: StretchHorizontal, onClick: () => state().matchWidth(), disabled: selection.length < 2, priority: 2 },
    { id: "ar", label: t("toolbar.alignRight"), icon: AlignEndVertical, onClick: () => state().alignSelection("right"), disabled: !hasSelection, priority: 1 },
    { id: "ab", label: t("toolbar.alignBottom"), icon: AlignEndHorizontal, onClick: () => state().alignSelection("bottom"), disabled: !hasSelection, priority: 1 },
    { id: "ac", label: t("toolbar.alignCenter"), icon: AlignCenterVertical, onClick: () => state().alignSelection("hcenter"), disabled: !hasSelection, priority: 1 },
    { id: "am", label: t("toolbar.alignMiddle"), icon: AlignCenterHorizontal, onClick: () => state().alignSelection("vcenter"), disabled: !hasSelection, priority: 1 },
    { id: "snap", label: t("toolbar.snap"), icon: Magnet, onClick: () => state().setSnap(!snap), active: snap, priority: 6, separatorBefore: true },
    {
      id: "lock",
      label: allLocked ? t("toolbar.unlock") : t("toolbar.lock"),
      icon: allLocked ? LockOpen : Lock,
      onClick: () => state().setSelectionLocked(!allLocked),
      active: allLocked,
      disabled: !hasSelection,
      priority: 5,
    },
    { id: "dup", label: t("toolbar.duplicate"), icon: Copy, onClick: () => state().duplicateSelection(), disabled: !hasSelection, priority: 4 },
    { id: "del", label: t("toolbar.delete"), icon: Trash2, onClick: () => state().deleteSelection(), disabled: !hasSelection, priority: 4, danger: true },
    { id: "palette", label: t("toolbar.togglePalette"), icon: mirrored(PanelLeft), onClick: onTogglePalette, active: paletteShown, priority: 7, separatorBefore: true },
    { id: "props", label: t("toolbar.toggleProperties"), icon: mirrored(PanelRight), onClick: onToggleProperties, active: propertiesShown, priority: 8 },
  ];

  const overflowIds = [...warnings.overflow.keys()];
  const trailing = (
    <div className="flex shrink-0 items-center gap-2">
      {showCaption && (
        <span className="text-2xs whitespace-nowrap text-fg-subtle" data-editor-caption="">
          {t("toolbar.caption")}
        </span>
      )}
      <WarningTag tone="danger" count={overflowIds.length} label={t("toolbar.overflowCount", { count: overflowIds.length })} fieldIds={overflowIds} />
      <WarningTag
        tone="warning"
        count={warnings.keepClearFields.length}
        label={t("toolbar.keepClearCount", { count: warnings.keepClearFields.length })}
        fieldIds={warnings.keepClearFields}
      />
      <ZoomControl
        value={userZoom}
        onChange={(value) => state().setUserZoom(value)}
        min={MIN_USER_ZOOM}
        max={MAX_USER_ZOOM}
        zoomInLabel={t("toolbar.zoomIn")}
        zoomOutLabel={t("toolbar.zoomOut")}
        onFit={() => state().setUserZoom(1)}
        fitLabel={t("toolbar.fit")}
      />
    </div>
  );

  return <OverflowToolbar items={items} ariaLabel={t("toolbar.label")} moreLabel={t("toolbar.more")} trailing={trailing} />;
}

interface WarningTagProps {
  tone: "danger" | "warning";
  count: number;
  label: string;
  fieldIds: readonly string[];
}

/** A count of warned fields; pressing it selects them. */
function WarningTag({ tone, count, label, fieldIds }: WarningTagProps) {
  const { t } = useTranslation("editor");
  if (count < 1) return null;
  const Icon = tone === "danger" ? OctagonAlert : TriangleAlert;
  return (
    <Tooltip content={t("toolbar.selectWarned")}>
      <button
        type="button"
        data-warning-tag={tone}
        onClick={() => editorStore.getState().selectFields(fieldIds)}
        className={joinClasses(
          "inline-flex h-6 shrink-0 items-center gap-1 rounded-sm border px-1.5 text-2xs font-semibold whitespace-nowrap",
          tone === "danger" ? "border-danger/40 bg-danger/10 text-danger" : "border-warning/40 bg-warning/10 text-warning",
          transitionClass,
          focusRingClass,
        )}
      >
        <Icon className="size-3 shrink-0" aria-hidden="true" />
        {label}
      </button>
    </Tooltip>
  );
}
