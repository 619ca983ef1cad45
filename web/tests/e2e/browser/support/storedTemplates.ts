// The built app over a database that already holds templates: the database image is made in Node
// with the page's own migrations and templates repository, then put where the browser mode keeps
// its database (IndexedDB) before the app's first start on that origin.
import type { Page } from "playwright-core";
import { runMigrations } from "@/app/data/migrate";
import { createSettingsRepo } from "@/app/data/repos/settings";
import { createTemplatesRepo } from "@/app/data/repos/templates";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import type { Template } from "@/app/model/template";

export async function databaseImage(templates: readonly Template[], settings: Readonly<Record<string, unknown>> = {}): Promise<Uint8Array> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  const repo = createTemplatesRepo(db);
  for (const template of templates) await repo.save(template);
  const settingsRepo = createSettingsRepo(db);
  for (const [key, value] of Object.entries(settings)) await settingsRepo.set(key, value);
  return db.exportBytes();
}

/**
 * Stores the templates (and settings rows) for the page at `origin`. Call it before the app has started on that origin
 * in this browser (the app would otherwise save its own image over this one).
 */
export async function storeTemplates(page: Page, origin: string, templates: readonly Template[], settings: Readonly<Record<string, unknown>> = {}): Promise<void> {
  await storeDatabaseImage(page, origin, await databaseImage(templates, settings));
}

/**
 * Puts a database image where the browser mode keeps its database, for the page at `origin`. Call it
 * before the app has started on that origin in this browser.
 */
export async function storeDatabaseImage(page: Page, origin: string, bytes: Uint8Array): Promise<void> {
  const image = Array.from(bytes);
  // A missing file is a plain page of the same origin that runs no app script.
  await page.goto(`${origin}/no-app-here`);
  await page.evaluate(
    (bytes) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open("tallyquill-dev", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("kv");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const transaction = open.result.transaction("kv", "readwrite");
          transaction.objectStore("kv").put(new Uint8Array(bytes), "db");
          transaction.oncomplete = () => {
            open.result.close();
            resolve();
          };
          transaction.onabort = () => reject(transaction.error);
        };
      }),
    image,
  );
}
