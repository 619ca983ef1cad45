import { createHashRouter, RouterProvider, type RouteObject } from "react-router-dom";
import { routePaths, type RouteKey } from "../app/shell/navigation";
import { AppShell } from "./AppShell";
import type { ScreenHandle } from "./screenHandle";
import { NotFoundScreen } from "./NotFoundScreen";

// Each screen is a chunk of its own, loaded when its address is first visited (the router waits for
// it before it moves); the page's first script carries only the frame.
const templates = () => import("../features/templates/TemplatesScreen").then((m) => ({ Component: m.TemplatesScreen }));
const wizard = () => import("../features/wizard/NewTemplateWizard").then((m) => ({ Component: m.NewTemplateWizard }));
const editor = () => import("../features/editor/TemplateEditorScreen").then((m) => ({ Component: m.TemplateEditorScreen }));
const fill = () => import("../features/fill/FillScreen").then((m) => ({ Component: m.FillScreen }));
const batch = () => import("../features/batch/BatchScreen").then((m) => ({ Component: m.BatchScreen }));
// The history reads its first lists while the last screen leaves (see `ScreenHandle`).
const history = () =>
  import("../features/history/HistoryScreen").then((m) => ({ Component: m.HistoryScreen, handle: { entering: m.historyEntering } satisfies ScreenHandle }));
const historyBatch = () => import("../features/history/HistoryBatchScreen").then((m) => ({ Component: m.HistoryBatchScreen }));
const settings = () => import("../features/settings/SettingsScreen").then((m) => ({ Component: m.SettingsScreen }));

/** The screen each route of the table shows; the table's paths are the frame's own. */
const screens: Readonly<Record<RouteKey, Pick<RouteObject, "lazy">>> = {
  templates: { lazy: templates },
  wizard: { lazy: wizard },
  editor: { lazy: editor },
  fill: { lazy: fill },
  fillTemplate: { lazy: fill },
  batch: { lazy: batch },
  history: { lazy: history },
  historyBatch: { lazy: historyBatch },
  settings: { lazy: settings },
};

/** Paths are those of the address after "#"; "templates/new" wins over an id. */
export const appRouter = createHashRouter(
  [
    {
      element: <AppShell />,
      children: [
        ...Object.entries(routePaths).map(([key, path]) => ({ path, ...screens[key as RouteKey] })),
        { path: "*", element: <NotFoundScreen /> },
      ],
    },
  ],
  {
    future: {
      v7_relativeSplatPath: true,
      v7_fetcherPersist: true,
      v7_normalizeFormMethod: true,
      v7_partialHydration: true,
      v7_skipActionErrorRevalidation: true,
    },
  },
);

/** The page's router over `appRouter`. */
export function AppRouter() {
  return <RouterProvider router={appRouter} future={{ v7_startTransition: true }} />;
}
