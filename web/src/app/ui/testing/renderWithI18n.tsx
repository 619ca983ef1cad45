// Rendering kit components in jsdom tests with the program's own translations.
import { render, type RenderResult } from "@testing-library/react";
import i18next, { type i18n } from "i18next";
import type { ReactElement } from "react";
import { I18nextProvider } from "react-i18next";
import { setUpI18n } from "../../i18n/initI18n";

let english: Promise<i18n> | null = null;

export async function renderWithI18n(element: ReactElement): Promise<RenderResult> {
  english ??= setUpI18n(i18next.createInstance(), "en");
  const translation = await english;
  return render(<I18nextProvider i18n={translation}>{element}</I18nextProvider>);
}
