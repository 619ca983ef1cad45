/**
 * One request of the extraction worker, answered: the same code serves the worker and the page.
 * It never throws, so the worker always has a reply to post.
 */
import { detectCheque } from "../detect";
import type { ExtractRequest, ExtractResponse } from "./types";
import { warpQuad } from "./warpQuad";
import { errorText } from "@/app/model/errorText";

export interface HandledRequest {
  response: ExtractResponse;
  /** The buffers to hand over with the reply instead of copying them. */
  transfer: ArrayBuffer[];
}

export function handleExtractRequest(request: ExtractRequest): HandledRequest {
  const id = (request as { id?: unknown } | null)?.id as number;
  try {
    switch (request.type) {
      case "detect":
        return { response: { id, ok: true, result: detectCheque(request.image, request.opts ?? {}) }, transfer: [] };
      case "warp": {
        const result = warpQuad(request.image, request.quad, request.width, request.height);
        return { response: { id, ok: true, result }, transfer: [result.data.buffer] };
      }
      default:
        return { response: { id, ok: false, error: `unknown request type: ${String((request as { type?: unknown }).type)}` }, transfer: [] };
    }
  } catch (error) {
    return { response: { id, ok: false, error: errorText(error) }, transfer: [] };
  }
}
