import { createHashRouter, RouterProvider } from "react-router-dom";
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

/** Paths are relative to the address after "#"; "templates/new" is listed first and wins over an id. */
export const appRouter = createHashRouter(
  [
    {
      element: <AppShell />,
      children: [
        { index: true, element: <TemplatesScreen /> },
        { path: "templates/new", element: <NewTemplateWizard /> },
        { path: "templates/:templateId", element: <TemplateEditorScreen /> },
        { path: "fill", element: <FillScreen /> },
        { path: "fill/:templateId", element: <FillScreen /> },
        { path: "batch", element: <BatchScreen /> },
        { path: "history", element: <HistoryScreen /> },
        { path: "history/batch/:batchId", element: <HistoryBatchScreen /> },
        { path: "settings", element: <SettingsScreen /> },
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
