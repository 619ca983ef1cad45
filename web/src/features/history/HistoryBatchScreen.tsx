import { ComingSoon } from "../../app/shell/ComingSoon";

export function HistoryBatchScreen() {
  return <ComingSoon titleKey="crumbs.batch" />;
}
