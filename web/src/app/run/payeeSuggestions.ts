/**
 * Payees the user wrote before, offered as they type a new one. A payee is touched when a cheque
 * to it is printed or exported; every suggestion list on show reads again after that.
 */
import { useEffect, useRef, useState } from "react";
import { create } from "zustand";
import type { PayeeRecord, PayeesRepo } from "../data/repos";
import { getServices } from "../data/services";

export const PAYEE_SUGGESTION_LIMIT = 12;

export interface PayeeOption {
  value: string;
  label: string;
  hint?: string;
}

interface PayeeTouches {
  counter: number;
  bump(): void;
}

/** Counts touches, so that every suggestion hook reads again after one. */
export const payeeTouchStore = create<PayeeTouches>()((set) => ({
  counter: 0,
  bump: () => set((state) => ({ counter: state.counter + 1 })),
}));

type PayeeSource = Pick<PayeesRepo, "search" | "touch" | "touchMany">;
const pagePayees = (): PayeeSource => getServices().repos.payees;

export function payeeOption(record: PayeeRecord): PayeeOption {
  return record.shortName ? { value: record.id, label: record.name, hint: record.shortName } : { value: record.id, label: record.name };
}

/** Stores the payee as used now; the suggestions read again even when storing failed. */
export async function touchPayee(name: string, payees: PayeeSource = pagePayees()): Promise<void> {
  try {
    await payees.touch(name);
  } finally {
    payeeTouchStore.getState().bump();
  }
}

/** Each distinct non-empty name once, in a few statements; the suggestions read again once at the end. */
export async function touchPayees(names: readonly string[], payees: PayeeSource = pagePayees()): Promise<void> {
  try {
    await payees.touchMany(names);
  } finally {
    payeeTouchStore.getState().bump();
  }
}

const NO_OPTIONS: PayeeOption[] = [];

/** The payees matching `text`; after a failed read the last list stays. */
export function usePayeeSuggestions(text: string, limit: number = PAYEE_SUGGESTION_LIMIT, source: () => PayeeSource = pagePayees): PayeeOption[] {
  const counter = payeeTouchStore((state) => state.counter);
  const [options, setOptions] = useState<PayeeOption[]>(NO_OPTIONS);
  const latestSource = useRef(source);
  latestSource.current = source;
  useEffect(() => {
    let current = true;
    latestSource
      .current()
      .search(text, limit)
      .then(
        (records) => {
          // An answer to a text the user has already typed past is not shown.
          if (current) setOptions(records.map(payeeOption));
        },
        (error: unknown) => console.warn("payees: could not read the suggestions", error),
      );
    return () => {
      current = false;
    };
  }, [text, limit, counter]);
  return options;
}
