// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { useLeavingCards } from "./useLeavingCards";

const [a, b, c] = ["a", "b", "c"].map((id) => sampleTemplate({ id, name: id }));

function render(reduced: boolean) {
  return renderHook(({ templates }: { templates: Template[] }) => useLeavingCards(templates, reduced), { initialProps: { templates: [a!, b!, c!] } });
}
const ids = (list: Template[]) => list.map((template) => template.id);

describe("useLeavingCards", () => {
  it("keeps a deleted template's card in its place until it has left, and adds none for new ones", () => {
    const hook = render(false);
    hook.rerender({ templates: [a!, c!] });
    expect(ids(hook.result.current.all)).toEqual(["a", "b", "c"]);
    expect([...hook.result.current.leavingIds]).toEqual(["b"]);

    hook.rerender({ templates: [sampleTemplate({ id: "d" }), a!, c!] });
    expect([...hook.result.current.leavingIds]).toEqual(["b"]);
    act(() => hook.result.current.left("b"));
    expect(ids(hook.result.current.all)).toEqual(["d", "a", "c"]);
    expect(hook.result.current.leavingIds.size).toBe(0);
  });

  it("lets a deleted card go at once while motion is reduced", () => {
    const hook = render(true);
    hook.rerender({ templates: [a!, c!] });
    expect(ids(hook.result.current.all)).toEqual(["a", "c"]);
  });
});
