export { HelpMenu } from "./HelpMenu";
export { LoadingHelpDialog, type LoadingHelpDialogProps } from "./LoadingHelpDialog";
export { useHelpActions, type HelpActions } from "./useHelpActions";
export { LoadingHelpHost, openLoadingHelp } from "./loadingHelp";
