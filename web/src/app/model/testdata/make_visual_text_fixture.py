#!/usr/bin/env python3
"""Writes visual-text-fribidi.json: how GNU FriBidi draws a few mixed Arabic, Latin and digit
lines (characters left to right, mirrored where right to left, directional marks removed), so the
tests can hold `visualText` against an independent implementation.

Run once by hand (needs Debian's libfribidi-bin); the tests read only the JSON it writes:
    python3 web/src/app/model/testdata/make_visual_text_fixture.py
FriBidi's own visual string is shaped (Arabic presentation forms), so the expected text is built
from its visual-to-logical map and levels, taking only the mirrored brackets from its output.
"""
import json
import pathlib
import subprocess
import unicodedata

LRM, RLM, ALM, LRI, RLI, PDI = "\u200e", "\u200f", "\u061c", "\u2066", "\u2067", "\u2069"
MARKS = set("\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069")

CASES = [
    ("29/09/2026", "rtl"),
    ("التاريخ: 29/09/2026", "rtl"),
    ("Date (29/09/2026) تاريخ", "ltr"),
    ("(تاريخ) [29] <سبتمبر>", "rtl"),
    ("29 سبتمبر 2026", "rtl"),
    ("29 سبتمبر 2026", "ltr"),
    ("29" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "2026", "rtl"),
    ("في " + LRI + "٢٩ سبتمبر ٢٠٢٦" + PDI + " القاهرة", "rtl"),
    ("٢٩/٠٩/٢٠٢٦***", "rtl"),
    ("September 29, 2026 ***", "rtl"),
    ("سبتمبر ٢٩، ٢٠٢٦", "rtl"),
    (RLM + "Pay " + ALM + "أحمد {1,250.50}", "ltr"),
    ("مبلغ " + RLI + "(USD 50)" + PDI + " فقط", "ltr"),
]


def fribidi(text: str, direction: str, *extra: str) -> str:
    return subprocess.run(
        ["fribidi", "--nopad", "--nobreak", "--" + direction, *extra],
        input=(text + "\n").encode("utf-8"),
        capture_output=True,
        check=True,
    ).stdout.decode("utf-8")


def expected(text: str, direction: str) -> str:
    vtol_line, levels_line = fribidi(text, direction, "--vtol", "--levels", "--novisual").splitlines()[:2]
    order = [int(n) for n in vtol_line.split()]
    levels = [int(n) for n in levels_line.split()]
    drawn = fribidi(text, direction).rstrip("\n")
    assert len(order) == len(text) == len(drawn), "a case must not hold ligatures or astral characters"
    out = []
    for visual, logical in enumerate(order):
        ch = text[logical]
        if levels[logical] % 2 == 1 and unicodedata.mirrored(ch):
            ch = drawn[visual]
        if ch not in MARKS:
            out.append(ch)
    return "".join(out)


def main() -> None:
    cases = [{"text": t, "direction": d, "visual": expected(t, d)} for t, d in CASES]
    target = pathlib.Path(__file__).with_name("visual-text-fribidi.json")
    lines = ",\n".join("  " + json.dumps(case, ensure_ascii=False) for case in cases)
    target.write_text("[\n" + lines + "\n]\n", encoding="utf-8")


if __name__ == "__main__":
    main()
