import { createHashRouter, RouterProvider, type RouteObject } from "react-router-dom";
import { routePaths, type RouteKey } from "../app/shell/navigation";
import { BatchScreen } from "../features/batch/BatchScreen";
import { TemplateEditorScreen } from "../features/editor/TemplateEditorScreen";
import { FillScreen } from "../features/fill/FillScreen";
import { HistoryBatchScreen } from "../features/history/HistoryBatchScreen";
import { HistoryScreen } from "../features/history/HistoryScreen";
import { SettingsScreen } from "../features/settings/SettingsScreen";
import { TemplatesScreen } from "../features/templates/TemplatesScreen";
import { NewTemplateWizard } from "../features/wizard/NewTemplateWizard";
import { AppShell } from "./AppShell";
import { NotFoundScreen } from "./NotFoundScreen";

/** The screen each route of the table shows; the table's paths are the frame's own. */
const screens: Readonly<Record<RouteKey, Pick<RouteObject, "element" | "lazy">>> = {
  templates: { element: <TemplatesScreen /> },
  wizard: { element: <NewTemplateWizard /> },
  editor: { element: <TemplateEditorScreen /> },
  fill: { element: <FillScreen /> },
  fillTemplate: { element: <FillScreen /> },
  batch: { element: <BatchScreen /> },
  history: { element: <HistoryScreen /> },
  historyBatch: { element: <HistoryBatchScreen /> },
  settings: { element: <SettingsScreen /> },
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
