// The templates list's search box; below 1100 px it waits behind a button until asked for (or
// while it holds a search).
import { Search } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { IconButton, TextInput } from "@/app/ui";
import { useSearchQuery, type SearchStore } from "./searchStore";
import { useNarrowWindow } from "./useNarrowWindow";

export function SearchField({ store, label }: { store: SearchStore; label: string }) {
  const query = useSearchQuery(store);
  const narrow = useNarrowWindow();
  const [open, setOpen] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  if (narrow && !open && query === "") {
    const openSearch = () => {
      setOpen(true);
      requestAnimationFrame(() => input.current?.focus());
    };
    return <IconButton icon={Search} label={label} onClick={openSearch} data-search-button="" />;
  }
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    store.set("");
    setOpen(false);
    input.current?.blur();
  };
  return (
    <TextInput
      ref={input}
      value={query}
      onChange={store.set}
      icon={Search}
      type="search"
      ariaLabel={label}
      placeholder={label}
      onKeyDown={keys}
      onBlur={() => setOpen(false)}
      className="w-56"
    />
  );
}
