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
  /** The cards' elements, one per card of `all` (or the first ones of it). */
  cards: ReactNode;
  /** Ends the list while it shows any card. */
  addTile: ReactNode;
}

export function SearchedList({ store, all, places, layout, cards, addTile }: SearchedListProps) {
  const { t } = useTranslation("templates");
  const query = useSearchQuery(store);
  const shown = useMemo(() => filterTemplates(all, query), [all, query]);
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
