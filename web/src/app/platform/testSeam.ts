import { isUnderTestAutomation } from "./shell";

/**
 * Offers a test seam on the page's window, under test automation only: a normal start never
 * carries one. The seam is frozen and stays for the page's life.
 */
export function exposeTestSeam<T extends object>(name: string, seam: T): void {
  if (!isUnderTestAutomation()) return;
  Object.defineProperty(window, name, { value: Object.freeze(seam), configurable: false });
}

