import { describe, expect, it, vi } from "vitest";
import { CORRECTIONS_RESET_KEY } from "../data/migrations/resetPrinterCorrections";
import { createRepos, type Repos } from "../data/repos";
import { insertCheque, migratedDb, sampleTemplate } from "../data/repos/testing/fixtures";
import { createUiSettingsStore } from "../prefs/store";
import { createOnboardingFlags, normalizeOnboardingFlags } from "./onboardingFlags";

const allFalse = { welcomeSeen: false, tourDone: false, guideDismissed: false, guideCollapsed: false, guideDone: false };
const existing = { welcomeSeen: true, tourDone: true, guideDismissed: true, guideCollapsed: false, guideDone: false };

async function setUp(fill: (repos: Repos, db: Awaited<ReturnType<typeof migratedDb>>) => Promise<void> = async () => {}) {
  const db = await migratedDb();
  const repos = createRepos(db);
  await fill(repos, db);
  const prefs = createUiSettingsStore({ readLocalCopy: () => ({}), writeLocalCopy: () => {}, apply: () => {} });
  const persisted: unknown[] = [];
  prefs.setSettingsPersister((changes) => void persisted.push(changes));
  prefs.store.getState().hydrate({});
  const flags = createOnboardingFlags({ settings: prefs.store, repos: () => repos });
  return { repos, prefs, flags, persisted, stored: () => prefs.store.getState().onboarding };
}

describe("normalizeOnboardingFlags", () => {
  it.each<[unknown, unknown]>([
    [null, null],
    ["yes", null],
    [[true], null],
    [{}, allFalse],
    [{ welcomeSeen: true, tourDone: "yes", guideDone: 1, extra: true }, { ...allFalse, welcomeSeen: true }],
  ])("%j -> %j", (value, expected) => {
    expect(normalizeOnboardingFlags(value)).toEqual(expected);
  });
});

describe("ensureOnboardingFlags", () => {
  it.each<[string, (repos: Repos, db: Awaited<ReturnType<typeof migratedDb>>) => Promise<void>, typeof allFalse]>([
    ["an empty database: everything ahead", async () => {}, allFalse],
    ["a stored template", async (repos) => void (await repos.templates.save(sampleTemplate())), existing],
    ["a printed cheque (its template since deleted)", (_repos, db) => insertCheque(db, { id: "c1", templateId: "gone", status: "printed", createdAt: "2026-03-01T09:00:00.000Z" }), existing],
    ["a corrections notice", (repos) => repos.settings.set(CORRECTIONS_RESET_KEY, { at: "2026-03-01T09:00:00.000Z", printers: [], dismissedAt: null }), existing],
    ["only a draft cheque counts as nothing", (_repos, db) => insertCheque(db, { id: "c1", status: "draft", createdAt: "2026-03-01T09:00:00.000Z" }), allFalse],
  ])("%s", async (_name, fill, expected) => {
    const { flags, stored, persisted } = await setUp(fill);
    await expect(flags.ensure()).resolves.toEqual(expected);
    expect(stored()).toEqual(expected);
    expect(persisted).toEqual([{ onboarding: expected }]);
  });

  it("answers null before the preferences are read, and the stored flags without reading", async () => {
    const db = await migratedDb();
    const repos = createRepos(db);
    const list = vi.spyOn(repos.templates, "list");
    const prefs = createUiSettingsStore({ readLocalCopy: () => ({}), writeLocalCopy: () => {}, apply: () => {} });
    const flags = createOnboardingFlags({ settings: prefs.store, repos: () => repos });
    await expect(flags.ensure()).resolves.toBeNull();
    prefs.store.getState().hydrate({ onboarding: { ...allFalse, welcomeSeen: true } });
    await expect(flags.ensure()).resolves.toEqual({ ...allFalse, welcomeSeen: true });
    expect(list).not.toHaveBeenCalled();
  });

  it("shares one run between calls made at once: one read, one write", async () => {
    const { repos, flags, persisted } = await setUp();
    const list = vi.spyOn(repos.templates, "list");
    const [a, b] = await Promise.all([flags.ensure(), flags.ensure()]);
    expect(a).toEqual(allFalse);
    expect(b).toBe(a);
    expect(list).toHaveBeenCalledTimes(1);
    expect(persisted).toHaveLength(1);
  });

  it("answers null and stores nothing when a read fails", async () => {
    const { repos, flags, stored, persisted } = await setUp();
    vi.spyOn(repos.cheques, "printedCountByTemplate").mockRejectedValue(new Error("disk"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(flags.ensure()).resolves.toBeNull();
    expect(stored()).toBeNull();
    expect(persisted).toEqual([]);
  });

  it("keeps flags stored while its reads ran", async () => {
    const { prefs, flags, persisted } = await setUp(async (repos) => void (await repos.templates.save(sampleTemplate())));
    const running = flags.ensure();
    prefs.store.getState().update({ onboarding: allFalse });
    await expect(running).resolves.toEqual(allFalse);
    expect(persisted).toEqual([{ onboarding: allFalse }]);
  });
});

describe("updateOnboardingFlags", () => {
  it("merges into stored flags and does nothing while none are stored", async () => {
    const { prefs, flags, stored } = await setUp();
    flags.update({ tourDone: true });
    expect(stored()).toBeNull();
    prefs.store.getState().update({ onboarding: allFalse });
    flags.update({ tourDone: true });
    expect(stored()).toEqual({ ...allFalse, tourDone: true });
  });
});
