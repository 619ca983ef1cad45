import { ComingSoon } from "../../app/shell/ComingSoon";

export function SettingsScreen() {
  return <ComingSoon titleKey="nav.settings" />;
}
