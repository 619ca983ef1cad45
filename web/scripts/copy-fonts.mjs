// Copies the print fonts from their pinned npm packages into src/assets/fonts under the names the
// font catalogue uses, so Vite emits them as content-named assets. The copies are build output and
// stay out of git. A file that is already identical is left alone, so its time stamp (and with it
// `make web`) does not change for nothing.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const target = join(web, "src", "assets", "fonts");

/** Catalogue file stem → the npm package and its file stem (the weight folder is added below). */
const families = [
  ["NotoNaskhArabic", "noto-naskh-arabic", "NotoNaskhArabic"],
  ["NotoSansArabic", "noto-sans-arabic", "NotoSansArabic"],
  ["Cairo", "cairo", "Cairo"],
  ["Amiri", "amiri", "Amiri"],
  ["IBMPlexSansArabic", "ibm-plex-sans-arabic", "IBMPlexSansArabic"],
  ["NotoSans", "noto-sans", "NotoSans"],
  ["Roboto", "roboto", "Roboto"],
  ["RobotoCondensed", "roboto-condensed", "RobotoCondensed"],
  ["CourierPrime", "courier-prime", "CourierPrime"],
];
const weights = [
  ["Regular", "400Regular"],
  ["Bold", "700Bold"],
];

mkdirSync(target, { recursive: true });
let copied = 0;
const missing = [];
for (const [stem, pkg, pkgStem] of families) {
  for (const [suffix, folder] of weights) {
    const from = join(web, "node_modules", "@expo-google-fonts", pkg, folder, `${pkgStem}_${folder}.ttf`);
    const to = join(target, `${stem}-${suffix}.ttf`);
    if (!existsSync(from)) {
      missing.push(from);
      continue;
    }
    if (existsSync(to) && readFileSync(to).equals(readFileSync(from))) continue;
    copyFileSync(from, to);
    copied += 1;
  }
}
if (missing.length > 0) {
  console.error(`copy-fonts: missing font files (run the set-up first):\n  ${missing.join("\n  ")}`);
  process.exit(1);
}
if (copied > 0) console.log(`copy-fonts: ${copied} print font file(s) copied to src/assets/fonts`);

// The interface's Arabic face for the Linux host, made from the copied IBM Plex Sans Arabic by a
// script of ours over fontTools (scripts/interface-arabic-font.py says why). Made again only when
// the font it comes from or the script changed.
const maker = join(web, "scripts", "interface-arabic-font.py");
// Debian's python3 carries the fontTools the set-up installs; another python3 earlier on PATH may not.
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
let made = 0;
for (const suffix of ["Regular", "Bold"]) {
  const from = join(target, `IBMPlexSansArabic-${suffix}.ttf`);
  const to = join(target, `IBMPlexSansArabicInterface-${suffix}.ttf`);
  if (existsSync(to) && statSync(to).mtimeMs >= Math.max(statSync(from).mtimeMs, statSync(maker).mtimeMs)) continue;
  execFileSync(python, [maker, from, to], { stdio: ["ignore", "ignore", "inherit"] });
  made += 1;
}
if (made > 0) console.log(`copy-fonts: ${made} interface Arabic face(s) made in src/assets/fonts`);
