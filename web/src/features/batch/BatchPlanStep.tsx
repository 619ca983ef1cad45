/** The plan step: series of instalments and single cheques, merged into one schedule by date. */
import type { Template } from "@/app/model/template";

export function BatchPlanStep(_props: { template: Template }) {
  return null;
}
