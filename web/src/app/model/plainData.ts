/**
 * Copying data that comes from outside (template files, old database rows). Only plain JSON-like
 * values are copied, only own keys are read, and the keys "__proto__", "constructor" and
 * "prototype" are left out, so no input can reach a prototype through a copy or a merge.
 */

export type PlainObject = Record<string, unknown>;

const UNSAFE_KEYS: ReadonlySet<string> = new Set(["__proto__", "constructor", "prototype"]);

export function isUnsafeKey(key: string): boolean {
  return UNSAFE_KEYS.has(key);
}

/** An object made by a literal or JSON.parse (not a list, class instance, date or map). */
export function isPlainObject(value: unknown): value is PlainObject {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

export class NotPlainDataError extends Error {
  override readonly name = "NotPlainDataError";
}

function copyValue(value: unknown, ancestors: Set<object>): unknown {
  if (value === null || value === undefined) return value;
  switch (typeof value) {
    case "string":
    case "number":
    case "boolean":
      return value;
    case "object":
      break;
    default:
      throw new NotPlainDataError(`a ${typeof value} is not plain data`);
  }
  const object = value as object;
  if (ancestors.has(object)) throw new NotPlainDataError("the data refers to itself");
  ancestors.add(object);
  try {
    if (Array.isArray(object)) {
      return Array.from(object, (item: unknown) => copyValue(item, ancestors));
    }
    if (!isPlainObject(object)) throw new NotPlainDataError("only plain objects can be copied");
    const out: PlainObject = {};
    for (const key of Object.keys(object)) {
      if (isUnsafeKey(key)) continue;
      const item = copyValue(object[key], ancestors);
      if (item !== undefined) out[key] = item;
    }
    return out;
  } finally {
    ancestors.delete(object);
  }
}

/**
 * A deep copy of plain data: null, booleans, numbers, texts, lists and plain objects. Keys whose
 * value is undefined are dropped. Throws `NotPlainDataError` for anything else or for a cycle.
 */
export function copyPlainData<T = unknown>(value: T): T {
  return copyValue(value, new Set()) as T;
}

/** `base` with the own, defined keys of `over` laid over it one by one (a shallow merge). */
export function mergeOwn(base: PlainObject, over: PlainObject): PlainObject {
  const out: PlainObject = {};
  for (const key of Object.keys(base)) if (!isUnsafeKey(key)) out[key] = base[key];
  for (const key of Object.keys(over)) {
    if (isUnsafeKey(key) || over[key] === undefined) continue;
    out[key] = over[key];
  }
  return out;
}
