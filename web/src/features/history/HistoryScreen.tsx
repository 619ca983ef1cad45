import { ComingSoon } from "../../app/shell/ComingSoon";

export function HistoryScreen() {
  return <ComingSoon titleKey="nav.history" />;
}
