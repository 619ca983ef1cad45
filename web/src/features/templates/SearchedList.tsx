// What the search makes of the list: the cards it leaves out hidden, "no match" when it leaves
// out every one. The cards themselves come as they are, rendered once for every search.
import { Search } from "lucide-react";
import { useLayoutEffect, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button, CardGrid, EmptyState, SharedTooltips } from "@/app/ui";
import type { Template } from "@/app/model/template";
import type { CardPlaces } from "./cardPlaces";
import { filterTemplates } from "./templatesModel";
import { useSearchQuery, type SearchStore } from "./searchStore";

export interface SearchedListProps {
  store: SearchStore;
  /** Every card of the list, in order, those shrinking away included. */
  all: readonly Template[];
  places: CardPlaces;
  layout: "grid" | "list";
  /** False while only the first cards are mounted: those of the whole list, and those the search shows first. */
  everyCard: boolean;
  /** How many cards are mounted first. */
  firstCards: number;
  /** A card's element, given its place in `all`. */
  renderCard: (template: Template, index: number) => ReactNode;
  /** Ends the list while it shows any card. */
  addTile: ReactNode;
}

export function SearchedList({ store, all, places, layout, everyCard, firstCards, renderCard, addTile }: SearchedListProps) {
  const { t } = useTranslation("templates");
  const query = useSearchQuery(store);
  const shown = useMemo(() => filterTemplates(all, query), [all, query]);
  // Once every card is mounted a keystroke makes no card element at all.
  const mounted = useMemo(() => (everyCard ? all : firstOf(all, shown, firstCards)), [everyCard, all, shown, firstCards]);
  const cards = useMemo(() => {
    const index = new Map(all.map((template, at) => [template.id, at]));
    return mounted.map((template) => renderCard(template, index.get(template.id)!));
  }, [all, mounted, renderCard]);
  useLayoutEffect(() => places.show(shown), [places, shown]);
  return (
    <>
      {shown.length === 0 && (
        <EmptyState
          icon={Search}
          title={t("noMatch", { query: query.trim() })}
          action={
            <Button variant="secondary" onClick={() => store.set("")}>
              {t("clearSearch")}
            </Button>
          }
        />
      )}
      {/* With nothing shown the list stays, empty and unnamed, keeping its cards for the next keystroke. */}
      <SharedTooltips>
        <CardList layout={layout} label={shown.length === 0 ? undefined : t("title")}>
          {cards}
          {shown.length > 0 && addTile}
        </CardList>
      </SharedTooltips>
    </>
  );
}

/** The first cards of the list and the first of those the search shows, in the list's order. */
export function firstOf<T extends { id: string }>(all: readonly T[], shown: readonly T[], count: number): readonly T[] {
  if (all.length <= count) return all;
  const first = new Set([...all.slice(0, count), ...shown.slice(0, count)].map((template) => template.id));
  return all.filter((template) => first.has(template.id));
}

/** The cards as a list named `label`; without a name (nothing to show) it is no list at all. */
function CardList({ layout, label, children }: { layout: "grid" | "list"; label: string | undefined; children: ReactNode }) {
  return layout === "grid" ? (
    <CardGrid label={label} role={label === undefined ? "none" : "list"} wrapItems={false}>
      {children}
    </CardGrid>
  ) : (
    <div role={label === undefined ? undefined : "list"} aria-label={label} className="flex flex-col gap-2">
      {children}
    </div>
  );
}
