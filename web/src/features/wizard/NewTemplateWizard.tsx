import { ComingSoon } from "../../app/shell/ComingSoon";

export function NewTemplateWizard() {
  return <ComingSoon titleKey="crumbs.newTemplate" />;
}
