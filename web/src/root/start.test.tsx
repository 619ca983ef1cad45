// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import i18next, { type i18n } from "i18next";
import { I18nextProvider } from "react-i18next";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { asDatabaseFault, DatabaseFileError, databaseFaultStore } from "../app/data/databaseFault";
import type { Services } from "../app/data/services";
import { setUpI18n } from "../app/i18n/initI18n";
import type { UiSettings } from "../app/prefs/uiSettings";
import { askInstallerLanguage } from "./askInstallerLanguage";
import { newId, nowIso } from "../app/start/ids";
import { ServicesGate } from "./ServicesGate";
import { interfacePreferences, readyLine, type StartupDeps } from "./startupSequence";

interface FakeWorld {
  deps: StartupDeps;
  log: string[];
  saved: Array<[string, unknown]>;
  hydrated: Array<Partial<UiSettings>>;
  persister: ((changes: Partial<UiSettings>) => void | Promise<void>) | null;
  failures: unknown[];
  initCalls: number;
}

/** A data layer in memory; `failures` are thrown by initServices, one per call, before it works. */
function fakeWorld(options: { stored?: Record<string, unknown>; templates?: number; runtime?: "desktop" | "browser"; failures?: unknown[] } = {}): FakeWorld {
  let language = "en";
  const world: FakeWorld = {
    log: [],
    saved: [],
    hydrated: [],
    persister: null,
    failures: [...(options.failures ?? [])],
    initCalls: 0,
    deps: undefined as unknown as StartupDeps,
  };
  const services = {
    runtime: options.runtime ?? "browser",
    repos: {
      settings: {
        all: async () => options.stored ?? {},
        set: async (key: string, value: unknown) => {
          if (key === "theme") throw new Error("disk full");
          world.saved.push([key, value]);
        },
      },
      templates: { list: async () => Array.from({ length: options.templates ?? 0 }, (_, i) => ({ id: String(i) })) },
    },
  } as unknown as Services;
  world.deps = {
    initServices: async () => {
      world.initCalls += 1;
      if (world.failures.length > 0) throw world.failures.shift();
      return services;
    },
    setSettingsPersister: (persister) => {
      world.persister = persister;
    },
    hydrate: (values) => {
      world.hydrated.push(values);
      if (typeof values.language === "string") language = values.language;
    },
    language: () => language,
    frontendLog: async (level, message) => {
      world.log.push(`${level} ${message}`);
    },
    reopen: vi.fn(async () => {}),
  };
  return world;
}

async function renderGate(world: FakeWorld, language = "en"): Promise<i18n> {
  const translation = await setUpI18n(i18next.createInstance(), language);
  await act(async () => {
    render(
      <I18nextProvider i18n={translation}>
        <ServicesGate deps={world.deps}>
          <p>the router</p>
        </ServicesGate>
      </I18nextProvider>,
    );
  });
  return translation;
}

describe("the start-up gate", () => {
  beforeEach(() => {
    document.body.innerHTML = "";
    databaseFaultStore.setState({ met: false, damagedPath: null });
  });

  it("shows a damaged database with where it lies, met at start-up or later, and Try again opens it afresh", async () => {
    const path = "/home/u/.config/com.tallyquill.app/tallyquill.db";
    const world = fakeWorld({ failures: [asDatabaseFault(`DatabaseDamaged: ${path}`)] });
    await renderGate(world);
    expect(await screen.findByText("The database is damaged")).toBeTruthy();
    expect(document.querySelector("[data-database-path]")?.textContent).toBe(path);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    });
    expect(world.deps.reopen).toHaveBeenCalledOnce();

    // Met by a screen after a start that went well: every screen gives way to it.
    document.body.innerHTML = "";
    databaseFaultStore.setState({ met: false, damagedPath: null });
    await renderGate(fakeWorld({ stored: { language: "ar" } }), "ar");
    await screen.findByText("the router");
    act(() => databaseFaultStore.getState().reportDamaged(path));
    expect(screen.queryByText("the router")).toBeNull();
    expect(screen.getByText("قاعدة البيانات تالفة")).toBeTruthy();
  });

  it("shows a damaged file met at start-up only once its failure line is in the log", async () => {
    const path = "/data/tallyquill.db";
    // The store already names the file: the page met it before the start's failure was logged.
    const world = fakeWorld({ failures: [new DatabaseFileError("damaged", path)] });
    databaseFaultStore.getState().reportDamaged(path);
    let written!: () => void;
    const logged = world.deps.frontendLog;
    world.deps.frontendLog = (level, message) => new Promise<void>((resolve) => (written = () => void logged(level, message).then(resolve)));
    await renderGate(world);
    expect(document.querySelector("[data-startup=database-damaged]")).toBeNull();
    expect(document.querySelector('[data-startup="loading"]')).toBeTruthy();
    await act(async () => written());
    expect(world.log).toEqual([`error startup failed: The database file is damaged and cannot be read: ${path}`]);
    expect(document.querySelector("[data-startup=database-damaged] [data-database-path]")?.textContent).toBe(path);
  });

  it("opens the data layer, switches to the stored language, and logs the exact ready line", async () => {
    const world = fakeWorld({ stored: { language: "ar", "print.correctionsReset": true, theme: "dark" }, templates: 3, runtime: "desktop" });
    const translation = await renderGate(world);
    await screen.findByText("the router");
    expect(world.hydrated).toEqual([{ language: "ar", theme: "dark" }]);
    expect(translation.language).toBe("ar");
    expect(document.documentElement.dir).toBe("rtl");
    expect(world.log).toEqual(["info ready runtime=desktop db=ok templates=3 lang=ar"]);
  });

  it("installs a persister that saves key by key and only warns for a key that fails", async () => {
    const world = fakeWorld();
    await renderGate(world);
    await screen.findByText("the router");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await world.persister?.({ uiScale: 125, theme: "dark", navMenu: "icons" });
    expect(world.saved).toEqual([
      ["uiScale", 125],
      ["navMenu", "icons"],
    ]);
    expect(warn).toHaveBeenCalledWith("settings: could not save theme", expect.any(Error));
    warn.mockRestore();
  });

  it("shows the failure with the product name, and Try again reruns everything until it succeeds", async () => {
    const world = fakeWorld({ failures: [new Error("database is locked"), "no such table: settings"] });
    await renderGate(world);
    expect(await screen.findByText("Tallyquill could not start")).toBeTruthy();
    expect(screen.getByText("The local database could not be opened. Details: database is locked")).toBeTruthy();
    expect(world.log).toEqual(["error startup failed: database is locked"]);

    // A failed retry keeps the error view (with the new message), never the spinner.
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    });
    expect(await screen.findByText("The local database could not be opened. Details: no such table: settings")).toBeTruthy();
    expect(document.querySelector('[data-startup="loading"]')).toBeNull();

    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    });
    expect(await screen.findByText("the router")).toBeTruthy();
    expect(world.initCalls).toBe(3);
    expect(world.log.at(-1)).toBe("info ready runtime=browser db=ok templates=0 lang=en");
  });

  it("shows the error in Arabic when the page is in Arabic", async () => {
    const world = fakeWorld({ failures: [new Error("x")] });
    await renderGate(world, "ar");
    expect(await screen.findByText("تعذّر تشغيل Tallyquill")).toBeTruthy();
    expect(screen.getByRole("button", { name: "حاول مرة أخرى" })).toBeTruthy();
  });

  it("lets a superseded run change nothing", async () => {
    let release!: () => void;
    const world = fakeWorld({ templates: 1 });
    const slow = world.deps.initServices;
    world.deps.initServices = () => new Promise((resolve) => (release = () => resolve(slow())));
    const translation = await setUpI18n(i18next.createInstance(), "en");
    let unmount!: () => void;
    await act(async () => {
      ({ unmount } = render(
        <I18nextProvider i18n={translation}>
          <ServicesGate deps={world.deps}>
            <p>the router</p>
          </ServicesGate>
        </I18nextProvider>,
      ));
    });
    unmount();
    await act(async () => release());
    expect(world.hydrated).toEqual([]);
    expect(world.log).toEqual([]);
  });
});

describe("start-up pieces", () => {
  it("keeps only interface preference keys of the stored settings", () => {
    expect(interfacePreferences({ language: "ar", "print.correctionsReset": 1, "batchMapping:t1": {}, onboarding: null })).toEqual({
      language: "ar",
      onboarding: null,
    });
  });

  it("joins the ready line with nothing between the pieces", () => {
    expect(readyLine("desktop", 3, "ar")).toBe("ready runtime=desktop db=ok templates=3 lang=ar");
  });

  it.each([
    ["ar", "ar"],
    ["en", "en"],
    ["fr", null],
    [null, null],
    [1025, null],
  ])("answers the installer's %j as %j", async (reply, expected) => {
    const invoke = vi.fn(async () => reply);
    expect(await askInstallerLanguage({ isDesktopShell: () => true, loadInvoke: async () => invoke })).toBe(expected);
    expect(invoke).toHaveBeenCalledWith("installer_language");
  });

  it("asks nothing in a plain browser, and answers null when the host refuses or the bridge fails to load", async () => {
    const loadInvoke = vi.fn();
    expect(await askInstallerLanguage({ isDesktopShell: () => false, loadInvoke })).toBeNull();
    expect(loadInvoke).not.toHaveBeenCalled();
    const rejected = async () => Promise.reject("Command installer_language not found");
    expect(await askInstallerLanguage({ isDesktopShell: () => true, loadInvoke: async () => rejected })).toBeNull();
    expect(await askInstallerLanguage({ isDesktopShell: () => true, loadInvoke: () => Promise.reject(new Error("chunk")) })).toBeNull();
  });

  it("makes version-4 ids and UTC times with milliseconds", () => {
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(newId()).not.toBe(newId());
    expect(nowIso()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });
});
