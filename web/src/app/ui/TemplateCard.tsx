import { MoreHorizontal } from "lucide-react";
import { useId, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../theme";
import { BankAvatar, type BankAvatarProps } from "./BankAvatar";
import { IconButton } from "./Button";
import type { IconSource } from "./icon";
import type { SchematicInput } from "./schematic";
import { TemplateSchematicView } from "./TemplateSchematicView";
import { TruncatedText } from "./TruncatedText";

export interface TemplateCardAction {
  id: string;
  label: string;
  icon: IconSource;
  onSelect: () => void;
  disabled?: boolean;
  danger?: boolean;
}

export interface TemplateCardProps {
  bank: BankAvatarProps;
  name: string;
  sizeLabel?: string;
  updatedLabel?: ReactNode;
  onOpen: () => void;
  onMenu?: (event: MouseEvent<HTMLElement>) => void;
  menuLabel?: string;
  preview?: ReactNode;
  bankLabel?: ReactNode;
  printedLabel?: ReactNode;
  schematic?: SchematicInput;
  actions?: readonly TemplateCardAction[];
  layout?: "grid" | "list";
  selected?: boolean;
  /**
   * False while the card is far from the view: a list mounts hundreds of far cards, and neither the
   * pointer nor the focus reaches them before they near it. The card opens and is named as ever;
   * its quick actions and menu button, and what only the pointer shows (the whole of a cut name, the
   * bank's name on its tile), come with its drawing, after its open button (which keeps the focus).
   */
  drawn?: boolean;
}

const has = (node: ReactNode) => node !== undefined && node !== null && node !== false && node !== "";

/** A label given as text keeps its own direction and shows whole when cut; any other node as it is. */
function Label({ value, className, tooltip }: { value: ReactNode; className: string; tooltip: boolean }) {
  return typeof value === "string" ? <TruncatedText text={value} className={className} tooltip={tooltip} /> : <span className={joinClasses("truncate", className)}>{value}</span>;
}

/** Keys on the card's own buttons stay theirs: they never open the card. */
const keepKeys = (event: KeyboardEvent) => event.stopPropagation();

function SizeTag({ children }: { children: ReactNode }) {
  return (
    <span className="inline-flex h-4.5 items-center rounded-sm bg-raised/90 px-1 font-mono text-2xs text-fg-muted tabular-nums shadow-sm">
      {children}
    </span>
  );
}

function QuickActions({ actions, className }: { actions: readonly TemplateCardAction[]; className: string }) {
  if (actions.length === 0) return null;
  return (
    <div
      className={joinClasses("flex items-center gap-0.5 opacity-0 group-hover:opacity-100 group-focus-within:opacity-100 focus-within:opacity-100", transitionClass, className)}
      onKeyDown={keepKeys}
      onClick={(event) => event.stopPropagation()}
    >
      {actions.map((action) => (
        <IconButton
          key={action.id}
          icon={action.icon}
          label={action.label}
          size="sm"
          disabled={action.disabled}
          tone={action.danger ? "danger" : "default"}
          data-card-action={action.id}
          className="bg-raised/90 shadow-sm"
          onClick={() => action.onSelect()}
        />
      ))}
    </div>
  );
}

/** A template in the templates list: its cheque, bank, name and dates; opens on click, menu on right-click. */
export function TemplateCard(props: TemplateCardProps) {
  const { bank, name, sizeLabel, updatedLabel, onOpen, onMenu, menuLabel, preview, bankLabel, printedLabel, schematic, actions = [], layout = "grid", selected = false, drawn = true } = props;
  const picture = has(preview) ? preview : schematic ? <TemplateSchematicView {...schematic} className="size-full" /> : null;
  const ratio = schematic && schematic.widthMm > 0 && schematic.heightMm > 0 ? `${schematic.widthMm} / ${schematic.heightMm}` : "175 / 82";
  const menu = onMenu && drawn && (
    <IconButton
      icon={MoreHorizontal}
      label={menuLabel ?? ""}
      aria-haspopup="menu"
      data-card-menu=""
      onKeyDown={keepKeys}
      onClick={(event) => {
        event.stopPropagation();
        onMenu(event);
      }}
    />
  );
  const onContextMenu = onMenu
    ? (event: MouseEvent<HTMLElement>) => {
        event.preventDefault();
        onMenu(event);
      }
    : undefined;
  const detailsId = useId();
  const frame = joinClasses(
    "group relative min-w-0 rounded-lg border bg-surface",
    selected ? "border-accent ring-1 ring-accent ring-inset" : "border-border hover:border-border-strong",
    transitionClass,
  );

  if (layout === "list") {
    const details = [sizeLabel, printedLabel, updatedLabel].filter(has);
    return (
      <div className={joinClasses(frame, "flex items-center gap-2 pe-1.5")} onContextMenu={onContextMenu} data-template-card="list">
        <button
          type="button"
          onClick={onOpen}
          aria-current={selected ? "true" : undefined}
          className={joinClasses("flex min-w-0 flex-1 items-center gap-3 rounded-lg py-1.5 ps-1.5 text-start", focusRingClass)}
        >
          <span className="flex h-8 w-15 shrink-0 items-center justify-center overflow-hidden rounded-sm bg-canvas">{picture}</span>
          <BankAvatar {...bank} size="sm" tooltip={drawn} />
          <span className="flex min-w-0 flex-1 flex-col">
            <TruncatedText text={name} className="text-sm font-medium text-fg" tooltip={drawn} />
            {has(bankLabel) && <Label value={bankLabel} className="text-xs text-fg-muted" tooltip={drawn} />}
          </span>
          {details.length > 0 && (
            <span className="hidden shrink-0 items-center gap-1.5 text-xs text-fg-subtle regular:flex">
              {details.map((detail, index) => (
                <span key={index} className="flex items-center gap-1.5">
                  {index > 0 && <span aria-hidden="true">·</span>}
                  {index === 0 && sizeLabel ? <bdi className="font-mono tabular-nums">{detail}</bdi> : detail}
                </span>
              ))}
            </span>
          )}
        </button>
        {drawn && <QuickActions actions={actions} className="shrink-0" />}
        {menu}
      </div>
    );
  }

  // The open button lies under the whole card; the card's content lets clicks through to it, and
  // only its own small buttons take them.
  return (
    <div
      className={joinClasses(frame, "flex h-full flex-col shadow-sm hover:-translate-y-0.5 hover:shadow-md has-[>[data-card-open]:active]:scale-[.99]")}
      onContextMenu={onContextMenu}
      data-template-card="grid"
    >
      <button
        type="button"
        data-card-open=""
        onClick={onOpen}
        aria-label={name}
        aria-describedby={detailsId}
        aria-current={selected ? "true" : undefined}
        className={joinClasses("absolute inset-0 rounded-lg", focusRingClass)}
      />
      {picture !== null && (
        <div className="pointer-events-none relative flex w-full items-center justify-center overflow-hidden rounded-t-lg border-b border-dotted border-border-strong bg-canvas p-3" style={{ aspectRatio: ratio }}>
          {picture}
          {sizeLabel && (
            <span className="absolute start-1.5 bottom-1.5">
              <SizeTag>{sizeLabel}</SizeTag>
            </span>
          )}
          {drawn && <QuickActions actions={actions} className="pointer-events-auto absolute end-1.5 bottom-1.5" />}
        </div>
      )}
      <div className="pointer-events-none relative flex min-w-0 items-start gap-2.5 p-3 pe-10">
        <BankAvatar {...bank} size={bank.size ?? "md"} tooltip={drawn} />
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          {/* The open button below names the card; the name and the bank take the pointer only to
              show themselves whole when they are cut, and open the card like the rest of it. */}
          <span className="pointer-events-auto block min-w-0 cursor-pointer" onClick={onOpen} aria-hidden="true">
            <TruncatedText text={name} lines={2} className="text-sm font-semibold text-fg" tooltip={drawn} />
          </span>
          <span id={detailsId} className="flex min-w-0 flex-col gap-0.5">
            {has(bankLabel) && (
              <span className="pointer-events-auto block min-w-0 cursor-pointer" onClick={onOpen}>
                <Label value={bankLabel} className="text-xs text-fg-muted" tooltip={drawn} />
              </span>
            )}
            {picture === null && sizeLabel && (
              <span>
                <SizeTag>{sizeLabel}</SizeTag>
              </span>
            )}
            {(has(printedLabel) || has(updatedLabel)) && (
              <span className="mt-1 flex min-w-0 flex-wrap items-center gap-x-1.5 text-xs text-fg-subtle">
                {has(printedLabel) && <span>{printedLabel}</span>}
                {has(printedLabel) && has(updatedLabel) && <span aria-hidden="true">·</span>}
                {has(updatedLabel) && <span>{updatedLabel}</span>}
              </span>
            )}
          </span>
        </div>
        <div className="pointer-events-auto absolute end-1.5 top-2 flex items-center gap-0.5">
          {picture === null && drawn && <QuickActions actions={actions} className="" />}
          {menu}
        </div>
      </div>
    </div>
  );
}
