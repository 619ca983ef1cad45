import { ComingSoon } from "../../app/shell/ComingSoon";

export function BatchScreen() {
  return <ComingSoon titleKey="nav.batch" />;
}
