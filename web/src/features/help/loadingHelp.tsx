import { create } from "zustand";
import { LoadingHelpDialog } from "./LoadingHelpDialog";

/**
 * Whether "How to load a cheque" is open. It lives beside the frame, not in the help menu: the menu
 * moves between the rail's foot and its icon column as the window crosses 1200 px, and the dialog
 * must stay open through that.
 */
export const loadingHelpStore = create<{ open: boolean }>()(() => ({ open: false }));

export const openLoadingHelp = () => loadingHelpStore.setState({ open: true });
const closeLoadingHelp = () => loadingHelpStore.setState({ open: false });

/** The help menu's dialog, rendered once by the frame. */
export function LoadingHelpHost() {
  const open = loadingHelpStore((state) => state.open);
  return <LoadingHelpDialog open={open} onClose={closeLoadingHelp} />;
}
