import { ComingSoon } from "../../app/shell/ComingSoon";

export function TemplateEditorScreen() {
  return <ComingSoon titleKey="crumbs.editTemplate" />;
}
