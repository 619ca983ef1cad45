// Start-up call sites of features that are not part of the program yet. Each stand-in has the
// shape of the real one, so the feature replaces the import below and nothing else changes.

/** The listener of the host's update status event. Not built yet: starts nothing. */
export function startUpdateListener(): () => void {
  return () => {};
}
