/** One zone of one field: what the designer selects, marks and commits gestures for. */
export interface ZoneRef {
  fieldId: string;
  zoneIndex: number;
}

/** The ref written as one text ("field id:zone index"), for sets, merge keys and element keys. */
export function zoneKey(ref: ZoneRef): string {
  return `${ref.fieldId}:${ref.zoneIndex}`;
}

export function sameZoneRef(a: ZoneRef, b: ZoneRef): boolean {
  return a.fieldId === b.fieldId && a.zoneIndex === b.zoneIndex;
}
