/** The import notices as badges: their tone and text. */
import type { Tone } from "@/app/ui";
import type { ImportNotice } from "./extractRows";

type Translate = (key: string, options?: Record<string, unknown>) => string;

export interface NoticeText {
  tone: Tone;
  text: string;
}

const cellsOf = (cells: readonly string[]) => cells.slice(0, 5).join(", ");

/** On the mapping step a rounding is a warning; elsewhere it is information. */
export function noticeTexts(t: Translate, notices: readonly ImportNotice[], onMapping: boolean): NoticeText[] {
  return notices.map((notice): NoticeText => {
    switch (notice.code) {
      case "rounded":
        return {
          tone: onMapping ? "warning" : "info",
          text: t(notice.to === "pounds" ? "batch:review.notices.roundedPounds" : "batch:review.notices.rounded", { count: notice.count }),
        };
      case "formula-no-cache":
        return { tone: "danger", text: t("batch:review.notices.formula", { cells: cellsOf(notice.cells) }) };
      case "cell-error":
        return { tone: "danger", text: t("batch:review.notices.cellError", { cells: cellsOf(notice.cells) }) };
      case "date-order-detected":
        return {
          tone: "info",
          text: t("batch:review.notices.dateOrder", { order: t(notice.order === "MDY" ? "batch:mapping.mdy" : "batch:mapping.dmy") }),
        };
      case "empty-rows-skipped":
        return { tone: "info", text: t("batch:review.notices.emptyRows", { count: notice.count }) };
    }
  });
}
