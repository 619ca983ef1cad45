// Which toolbar items fit, and how: the choice is a pure function of measured widths.

export interface ToolbarLayoutItem {
  id: string;
  /** Width of the icon-only button, margins included. */
  iconWidth: number;
  /** Width of the labelled button; absent for items that never show their label. */
  labelWidth?: number;
  priority?: number;
  separatorBefore?: boolean;
}

export interface ToolbarMeasures {
  items: readonly ToolbarLayoutItem[];
  separatorWidth: number;
  moreWidth: number;
  gap: number;
  available: number;
}

export interface ToolbarLayout {
  withLabels: boolean;
  /** Ids of the items shown in the toolbar, in their order. */
  visible: string[];
  /** Ids of the items moved into the "more" menu, in their order. */
  hidden: string[];
}

/** Half a pixel of rounding in measured widths is not worth hiding an item for. */
const TOLERANCE = 0.5;

function layoutWidth(measures: ToolbarMeasures, shown: readonly ToolbarLayoutItem[], withLabels: boolean, more: boolean): number {
  let total = 0;
  let elements = 0;
  shown.forEach((item, index) => {
    if (item.separatorBefore && index > 0) {
      total += measures.separatorWidth;
      elements += 1;
    }
    total += withLabels && item.labelWidth !== undefined ? item.labelWidth : item.iconWidth;
    elements += 1;
  });
  if (more) {
    total += measures.moreWidth;
    elements += 1;
  }
  return total + Math.max(0, elements - 1) * measures.gap;
}

/**
 * All items with their labels when they fit; else all icon-only; else icon-only with items moved
 * into the "more" menu one at a time, the lowest priority first and, among equal priorities, the
 * later item first, until the rest and the "more" button fit.
 */
export function chooseToolbarLayout(measures: ToolbarMeasures): ToolbarLayout {
  const { items, available } = measures;
  const fits = (width: number) => width <= available + TOLERANCE;
  const ids = items.map((item) => item.id);
  if (fits(layoutWidth(measures, items, true, false))) return { withLabels: true, visible: ids, hidden: [] };
  if (fits(layoutWidth(measures, items, false, false))) return { withLabels: false, visible: ids, hidden: [] };

  const order = items
    .map((item, index) => ({ index, priority: item.priority ?? 0 }))
    .sort((a, b) => a.priority - b.priority || b.index - a.index);
  const hidden = new Set<number>();
  for (const { index } of order) {
    hidden.add(index);
    const shown = items.filter((_, i) => !hidden.has(i));
    if (fits(layoutWidth(measures, shown, false, true))) break;
  }
  return {
    withLabels: false,
    visible: items.filter((_, i) => !hidden.has(i)).map((item) => item.id),
    hidden: items.filter((_, i) => hidden.has(i)).map((item) => item.id),
  };
}
