import { ComingSoon } from "../../app/shell/ComingSoon";

export function FillScreen() {
  return <ComingSoon titleKey="nav.fill" />;
}
