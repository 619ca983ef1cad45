import { describe, expect, it } from "vitest";
import { DATABASE_URL, toSqlValues } from "./dbClient";

describe("toSqlValues", () => {
  it.each([
    [[undefined, true, false, 0, "x", null], [null, 1, 0, 0, "x", null]],
    [undefined, []],
    [[1.5, "", -0], [1.5, "", -0]],
  ])("%j → %j", (input, expected) => {
    expect(toSqlValues(input)).toEqual(expected);
  });

  it("the database address is exactly 20 bytes", () => {
    expect(new TextEncoder().encode(DATABASE_URL).length).toBe(20);
  });
});
