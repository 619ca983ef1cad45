/**
 * The cards' places in the list, hidden and shown by the search in the page itself: as a prop,
 * hundreds of cards would render on each keystroke only to set one attribute. React never sets
 * `hidden` on a place, so it keeps what is set here. A place registering is set at once (a card
 * mounted after the first paint, or the same card in the other layout), before it is painted.
 */
export interface CardPlaces {
  /** A card's place (null when it goes), and how to draw its card at once once it is among the first shown. */
  register(id: string, element: HTMLElement | null, draw: () => void): void;
  /** The cards the search now shows, in order: the others' places are hidden, the first ones drawn. */
  show(shown: readonly { id: string }[]): void;
}

/** `firstCards`: how many of the cards shown first are near the visible part of the list. */
export function createCardPlaces(firstCards: number): CardPlaces {
  const elements = new Map<string, HTMLElement>();
  const draws = new Map<string, () => void>();
  // Each shown card's place among those shown; null until the list has told which are shown.
  let places: Map<string, number> | null = null;
  const set = (id: string, element: HTMLElement) => {
    const hidden = places !== null && !places.has(id);
    if (element.hidden !== hidden) element.hidden = hidden;
  };
  return {
    register(id, element, draw) {
      // A place going is told before its successor (the same card in the other layout) comes.
      if (!element) {
        elements.delete(id);
        draws.delete(id);
        return;
      }
      elements.set(id, element);
      draws.set(id, draw);
      set(id, element);
      const place = places?.get(id);
      if (place !== undefined && place < firstCards) draw();
    },
    show(shown) {
      places = new Map(shown.map((card, index) => [card.id, index]));
      for (const [id, element] of elements) set(id, element);
      for (const card of shown.slice(0, firstCards)) draws.get(card.id)?.();
    },
  };
}
