import { ComingSoon } from "../../app/shell/ComingSoon";

export function TemplatesScreen() {
  return <ComingSoon titleKey="nav.templates" />;
}
