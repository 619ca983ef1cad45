// @vitest-environment jsdom
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

const installer = vi.hoisted(() => ({ ask: vi.fn<() => Promise<"ar" | "en" | null>>() }));
const rendered = vi.hoisted(() => ({ count: 0, titleAtAsk: "" }));

vi.mock("./askInstallerLanguage", () => ({
  askInstallerLanguage: () => {
    rendered.titleAtAsk = document.title;
    return installer.ask();
  },
}));
// The data layer starts early; opening it is the gate's business and not under test here.
vi.mock("../app/data/services", async (importOriginal) => ({ ...(await importOriginal<object>()), startServicesEarly: () => undefined }));
// The tree itself is the gate's business; here only that it is rendered once, into "root".
vi.mock("react-dom/client", () => ({
  createRoot: (container: Element) => ({
    render: () => {
      if (container.id === "root") rendered.count += 1;
    },
  }),
}));

async function freshStart() {
  vi.resetModules();
  const { startApp } = await import("./startApp");
  await startApp();
}

describe("startApp", () => {
  // startApp's first import compiles the whole page (frame, routes, every screen); on a busy machine
  // that alone can outlast a test. Compiling it once here leaves each test only its own start.
  beforeAll(async () => {
    await import("./startApp");
  }, 120_000);

  beforeEach(() => {
    localStorage.clear();
    installer.ask.mockReset();
    rendered.count = 0;
    document.title = "";
    document.body.innerHTML = '<div id="root"></div>';
    document.documentElement.removeAttribute("data-theme");
  });

  it("starts a fresh install in the installer's Arabic, right to left, and keeps it in the local copy", async () => {
    installer.ask.mockResolvedValue("ar");
    await freshStart();
    expect(rendered.titleAtAsk).toBe("Tallyquill");
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(["ar", "rtl"]);
    expect(JSON.parse(localStorage.getItem("tallyquill.ui") ?? "{}")).toMatchObject({ language: "ar" });
    expect(rendered.count).toBe(1);
  });

  it("never asks the installer once the local copy holds a language, and applies its display preferences first", async () => {
    localStorage.setItem("tallyquill.ui", JSON.stringify({ language: "en", theme: "dark", uiScale: 125 }));
    await freshStart();
    expect(installer.ask).not.toHaveBeenCalled();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(document.documentElement.style.fontSize).toBe("125%");
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(["en", "ltr"]);
  });

  it("starts in English when the installer has no answer", async () => {
    installer.ask.mockResolvedValue(null);
    await freshStart();
    expect(document.documentElement.lang).toBe("en");
    expect(localStorage.getItem("tallyquill.ui")).toBeNull();
  });
});
