/** The print fonts read straight from their npm packages, for tests and benches that run in Node. */
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { findFont, printWeight } from "../../render/fontCatalogue";

const packages: Readonly<Record<string, string>> = {
  "Noto Naskh Arabic": "noto-naskh-arabic",
  "Noto Sans Arabic": "noto-sans-arabic",
  Cairo: "cairo",
  Amiri: "amiri",
  "IBM Plex Sans Arabic": "ibm-plex-sans-arabic",
  "Noto Sans": "noto-sans",
  Roboto: "roboto",
  "Roboto Condensed": "roboto-condensed",
  "Courier Prime": "courier-prime",
};

const modules = fileURLToPath(new URL("../../../../node_modules/@expo-google-fonts/", import.meta.url));

export function nodeFontPath(family: string, weight: number): string {
  const found = findFont(family).family;
  const folder = printWeight(weight) === 700 ? "700Bold" : "400Regular";
  const stem = found.replace(/ /g, "");
  return `${modules}${packages[found] ?? ""}/${folder}/${stem}_${folder}.ttf`;
}

export async function loadNodeFont(family: string, weight: number): Promise<Uint8Array> {
  return new Uint8Array(readFileSync(nodeFontPath(family, weight)));
}
