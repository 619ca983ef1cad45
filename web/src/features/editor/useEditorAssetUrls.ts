/**
 * The pictures the editor shows, as object URLs: the scan behind the fields, the bank tile's own
 * picture and every image field's picture. Each is read again only when its ids change.
 */
import { useEffect, useState } from "react";
import { assetUrl } from "@/app/data/assetStore";
import type { ImageUrlMap } from "@/app/images";
import type { Template } from "@/app/model/template";

export interface EditorAssetUrls {
  backgroundUrl: string | null;
  bankImageUrl: string | null;
  /** Field picture asset id → URL; unreadable pictures are left out. */
  imageUrls: ImageUrlMap;
}

type ReadUrl = (id: string) => Promise<string | null>;

const readOrNull = (read: ReadUrl, id: string) => read(id).catch(() => null);

/** The URL of one asset id (null for none or an empty id), dropping answers for an id no longer wanted. */
export function useAssetUrl(id: string | null, read: ReadUrl): string | null {
  const [answer, setAnswer] = useState<{ id: string; url: string | null } | null>(null);
  useEffect(() => {
    if (!id) return;
    let current = true;
    void readOrNull(read, id).then((url) => {
      if (current) setAnswer({ id, url });
    });
    return () => {
      current = false;
    };
  }, [id, read]);
  return id && answer?.id === id ? answer.url : null;
}

const EMPTY: ImageUrlMap = {};

export function useEditorAssetUrls(template: Template | null, read: ReadUrl = assetUrl): EditorAssetUrls {
  const backgroundUrl = useAssetUrl(template?.backgroundAssetId ?? null, read);
  const bankImageUrl = useAssetUrl(template?.userImageAssetId ?? null, read);

  // One text for the set of picture ids, so an edit that keeps them asks for nothing.
  const imageKey = [...new Set((template?.fields ?? []).flatMap((field) => (field.image?.assetId ? [field.image.assetId] : [])))].sort().join("\n");
  const [images, setImages] = useState<{ urls: ImageUrlMap }>({ urls: EMPTY });
  useEffect(() => {
    if (imageKey === "") return;
    let current = true;
    const ids = imageKey.split("\n");
    void Promise.all(ids.map(async (id) => [id, await readOrNull(read, id)] as const)).then((pairs) => {
      if (!current) return;
      const urls = Object.fromEntries(pairs.filter((pair): pair is readonly [string, string] => pair[1] !== null));
      setImages({ urls });
    });
    return () => {
      current = false;
    };
  }, [imageKey, read]);

  // Pictures already shown stay while a new set is read, so adding a stamp does not blink the others.
  return { backgroundUrl, bankImageUrl, imageUrls: imageKey === "" ? EMPTY : images.urls };
}
