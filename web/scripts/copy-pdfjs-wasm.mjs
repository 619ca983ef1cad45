// Copies pdf.js's decoder modules (JPEG 2000, JBIG2, colour management) from the pinned package
// into public/pdfjs-wasm, which the page serves at "/pdfjs-wasm/" for pdf.js to fetch. The copies
// are build output and stay out of git; an identical file is left alone.
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const from = join(web, "node_modules", "pdfjs-dist", "wasm");
const to = join(web, "public", "pdfjs-wasm");

if (!existsSync(from)) {
  console.error(`copy-pdfjs-wasm: ${from} is missing; run npm ci`);
  process.exit(1);
}
mkdirSync(to, { recursive: true });
for (const name of readdirSync(from)) {
  const source = join(from, name);
  const target = join(to, name);
  if (existsSync(target) && readFileSync(target).equals(readFileSync(source))) continue;
  copyFileSync(source, target);
}
