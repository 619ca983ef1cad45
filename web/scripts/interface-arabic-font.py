"""Makes the interface's Arabic face for the Linux host from IBM Plex Sans Arabic.

WebKitGTK 2.50 draws a shaped run with horizontal glyph positions only: the vertical offset that
mark positioning gives a vowel mark is dropped, except that of the run's visually first glyph,
which moves the whole run. With mark positioning on, a kasra is drawn above its letter (the font
draws every mark above the baseline and lowers the kasras by their offset), a tanween over an alef
sinks into it, and a word ending in a marked letter rises or drops off its line.

This face carries each vowel mark's height in its outline instead: for every height the font can
attach an Arabic vowel mark at, a copy of the mark raised or lowered to it, chosen by the glyph
before it (its letter, ligature or the mark under it) in the last substitution step. Mark
positioning keeps the horizontal part and no anchor has a height left, so no glyph carries a
vertical offset: marks sit on their letters and every run stays on the line.

Usage: interface-arabic-font.py SOURCE.ttf TARGET.ttf
"""

import re
import sys
from types import SimpleNamespace

from fontTools.otlLib import builder as otl
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

# The Arabic vowel marks (harakat, tanween, shadda, sukun, maddah, hamza above and below, dagger
# alef) and the font's ligatures of them.
VOWEL_MARK = re.compile(r"^uni(064[B-F]|065[0-5]|0670)+(\.\d+)?$")
# Heights closer than this (font units, 1/1000 em) share a copy.
STEP = 20

MARK_BASE, MARK_LIG, MARK_MARK = 4, 5, 6


def lookups_of(gpos, kind):
    return [lookup for lookup in gpos.LookupList.Lookup if lookup.LookupType == kind]


def coverage_records(coverage, records):
    return dict(zip(coverage.glyphs, records))


def subtables_of(gpos, kind):
    return [sub for lookup in lookups_of(gpos, kind) for sub in lookup.SubTable]


def mark_classes(coverage, records):
    """mark -> (its class, its anchor's height)."""
    return {g: (r.Class, r.MarkAnchor.YCoordinate) for g, r in coverage_records(coverage, records).items()}


def holder_heights(coverage, records, anchors_of):
    """glyph -> {class: anchor height} for the glyphs marks attach to; `anchors_of` picks a record's anchors (or None)."""
    heights = {}
    for g, r in coverage_records(coverage, records).items():
        anchors = anchors_of(r)
        if anchors is not None:
            heights[g] = {c: a.YCoordinate for c, a in enumerate(anchors) if a is not None}
    return heights


def level(y):
    return int(round(y / STEP)) * STEP


class Attachments:
    """Where each vowel mark attaches after a given glyph, from the font's mark positioning."""

    def __init__(self, gpos):
        # mark -> (class, anchor y) per lookup kind; glyph -> {class: anchor y} per lookup kind.
        self.mark_base = [
            (mark_classes(sub.MarkCoverage, sub.MarkArray.MarkRecord), holder_heights(sub.BaseCoverage, sub.BaseArray.BaseRecord, lambda r: r.BaseAnchor))
            for sub in subtables_of(gpos, MARK_BASE)
        ]
        # A mark after a ligature is taken to sit on its last component.
        self.mark_lig = [
            (
                mark_classes(sub.MarkCoverage, sub.MarkArray.MarkRecord),
                holder_heights(sub.LigatureCoverage, sub.LigatureArray.LigatureAttach, lambda r: r.ComponentRecord[-1].LigatureAnchor if r.ComponentRecord else None),
            )
            for sub in subtables_of(gpos, MARK_LIG)
        ]
        self.mark_mark = [
            (mark_classes(sub.Mark1Coverage, sub.Mark1Array.MarkRecord), holder_heights(sub.Mark2Coverage, sub.Mark2Array.Mark2Record, lambda r: r.Mark2Anchor))
            for sub in subtables_of(gpos, MARK_MARK)
        ]

    def shift(self, mark, before, raised):
        """How far `mark` moves up after `before` (whose own copy is raised by `raised`), or None."""
        for tables, is_mark in ((self.mark_mark, True), (self.mark_base, False), (self.mark_lig, False)):
            for marks, holders in tables:
                if mark in marks and before in holders:
                    cls, y = marks[mark]
                    if cls in holders[before]:
                        return level(holders[before][cls] + (raised if is_mark else 0) - y)
        return None


def flatten_anchor(anchor):
    if anchor is None:
        return
    anchor.Format = 1
    anchor.YCoordinate = 0
    for name in ("AnchorPoint", "XDeviceTable", "YDeviceTable"):
        if hasattr(anchor, name):
            delattr(anchor, name)


def add_copies(gpos, copies):
    """Gives each copy its mark's records (horizontal attachment), in every mark lookup."""
    for lookup in lookups_of(gpos, MARK_BASE) + lookups_of(gpos, MARK_LIG) + lookups_of(gpos, MARK_MARK):
        for sub in lookup.SubTable:
            if lookup.LookupType == MARK_MARK:
                pairs = [("Mark1Coverage", "Mark1Array", "MarkRecord"), ("Mark2Coverage", "Mark2Array", "Mark2Record")]
            else:
                pairs = [("MarkCoverage", "MarkArray", "MarkRecord")]
            for coverage_name, array_name, records_name in pairs:
                coverage = getattr(sub, coverage_name)
                array = getattr(sub, array_name)
                records = coverage_records(coverage, getattr(array, records_name))
                for copy, (mark, _) in copies.items():
                    if mark in records:
                        records[copy] = records[mark]
                coverage.glyphs = list(records)
                setattr(array, records_name, list(records.values()))
                setattr(array, records_name.replace("Record", "Count"), len(records))


def all_anchors(gpos):
    """Every anchor of the mark lookups: the marks', and those of what they attach to."""
    for lookup in lookups_of(gpos, MARK_BASE) + lookups_of(gpos, MARK_LIG) + lookups_of(gpos, MARK_MARK):
        for sub in lookup.SubTable:
            if lookup.LookupType == MARK_MARK:
                yield from (record.MarkAnchor for record in sub.Mark1Array.MarkRecord)
                holders = [record.Mark2Anchor for record in sub.Mark2Array.Mark2Record]
            else:
                yield from (record.MarkAnchor for record in sub.MarkArray.MarkRecord)
                if lookup.LookupType == MARK_BASE:
                    holders = [record.BaseAnchor for record in sub.BaseArray.BaseRecord]
                else:
                    holders = [c.LigatureAnchor for attach in sub.LigatureArray.LigatureAttach for c in attach.ComponentRecord]
            for anchors in holders:
                yield from anchors


def flatten_heights(gpos):
    for anchor in all_anchors(gpos):
        flatten_anchor(anchor)


def main(source, target):
    # The source font's own time stamp, so the same inputs make the same file.
    font = TTFont(source, recalcTimestamp=False)
    gpos = font["GPOS"].table
    gsub = font["GSUB"].table
    order = font.getGlyphOrder()
    attachments = Attachments(gpos)
    marks = [g for g in order if VOWEL_MARK.match(g)]

    # Every glyph a vowel mark can follow, with the height its own copy was raised by.
    holders = {}
    for tables in (attachments.mark_base, attachments.mark_lig):
        for _, glyphs in tables:
            for glyph in glyphs:
                holders[glyph] = 0

    copies = {}  # copy name -> (mark, shift)
    # (mark, shift) -> the glyphs after which `mark` takes that copy
    followers = {}
    pending = dict(holders)
    # Two rounds: a mark on a letter, then a mark on that mark (shadda and a vowel are one glyph).
    for _ in range(2):
        fresh = {}
        for before, raised in pending.items():
            for mark in marks:
                shift = attachments.shift(mark, before if before not in copies else copies[before][0], raised)
                if shift is None:
                    continue
                name = f"{mark}.h{shift}".replace("-", "n")
                if name not in copies:
                    copies[name] = (mark, shift)
                    fresh[name] = shift
                followers.setdefault((mark, shift), set()).add(before)
        pending = fresh

    glyf = font["glyf"]
    hmtx = font["hmtx"]
    gdef = font["GDEF"].table
    new_order = list(order) + list(copies)
    font.setGlyphOrder(new_order)
    glyf.glyphOrder = new_order
    for name, (mark, shift) in copies.items():
        component = GlyphComponent()
        component.glyphName = mark
        component.x, component.y = 0, shift
        component.flags = 0x4  # round to grid
        glyph = Glyph()
        glyph.numberOfContours = -1
        glyph.components = [component]
        glyf.glyphs[name] = glyph
        hmtx[name] = (0, hmtx[mark][1])
        gdef.GlyphClassDef.classDefs[name] = 3
    if "post" in font and font["post"].formatType == 2.0:
        font["post"].extraNames = []
        font["post"].mapping = {}
    for name in copies:
        glyf[name].recalcBounds(glyf)

    add_copies(gpos, copies)
    flatten_heights(gpos)

    # The substitution: one single substitution per height, chosen by the glyph before the mark.
    glyph_map = font.getReverseGlyphMap(rebuild=True)
    by_shift = {}
    for (mark, shift) in followers:
        by_shift.setdefault(shift, {})[mark] = f"{mark}.h{shift}".replace("-", "n")
    lookups = gsub.LookupList.Lookup
    chain = otl.ChainContextSubstBuilder(font, None)
    for shift, mapping in sorted(by_shift.items()):
        single = otl.buildSingleSubstSubtable(mapping)
        lookup = otl.buildLookup([single])
        lookups.append(lookup)
        index = len(lookups) - 1
        # Marks taking this copy after the same glyphs share one rule.
        groups = {}
        for mark in mapping:
            groups.setdefault(frozenset(followers[(mark, shift)]), []).append(mark)
        for before, group in groups.items():
            rule = otl.ChainContextualRule([sorted(before, key=glyph_map.get)], [sorted(group, key=glyph_map.get)], [], [[SimpleNamespace(lookup_index=index)]])
            chain.rules.append(rule)
    lookups.append(chain.build())
    gsub.LookupList.LookupCount = len(lookups)

    record = otTables.FeatureRecord()
    record.FeatureTag = "rclt"
    record.Feature = otTables.Feature()
    record.Feature.FeatureParams = None
    record.Feature.LookupListIndex = [len(lookups) - 1]
    record.Feature.LookupCount = 1
    gsub.FeatureList.FeatureRecord.append(record)
    gsub.FeatureList.FeatureCount = len(gsub.FeatureList.FeatureRecord)
    feature_index = gsub.FeatureList.FeatureCount - 1
    for script in gsub.ScriptList.ScriptRecord:
        systems = [script.Script.DefaultLangSys] + [r.LangSys for r in script.Script.LangSysRecord]
        for system in systems:
            if system is not None:
                system.FeatureIndex.append(feature_index)
                system.FeatureCount = len(system.FeatureIndex)

    font.save(target)
    print(f"interface-arabic-font: {len(copies)} raised or lowered vowel marks in {target}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
