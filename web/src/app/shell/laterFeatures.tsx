// Places in the frame of features that are not part of the program yet. Each stand-in has the
// shape of the real one and draws nothing, so the feature replaces the import and nothing else.

/** The help menu (rail foot in the icon rail, else first under the rail entries). */
export function HelpMenu(_props: { compact?: boolean }) {
  return null;
}

/** The welcome dialog and the tour; they wait while `noticePending`. */
export function OnboardingHost(_props: { noticePending: boolean }) {
  return null;
}
