#!/usr/bin/env python3
"""Writes bidi-fribidi.json: the visual order GNU FriBidi gives for a few mixed Arabic, Latin and
digit lines, so the tests can hold our bidi-js layout against an independent implementation.

Run once by hand (needs Debian's libfribidi-bin); the tests read only the JSON it writes:
    python3 web/src/app/model/testdata/make_bidi_fixture.py
Each case is laid out as one line with the paragraph direction forced; the order lists, for every
visual position from left to right, the logical index of the character drawn there.
"""
import json
import pathlib
import subprocess

LRM, LRI, PDI = "\u200e", "\u2066", "\u2069"

CASES = [
    ("التاريخ: 05/09/2026", "rtl"),
    ("Date: ٠٥/٠٩/٢٠٢٦", "ltr"),
    ("٥" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "٢٠٢٦", "rtl"),
    ("٥" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "٢٠٢٦", "ltr"),
    ("5" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "2026", "rtl"),
    ("التاريخ 5" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "2026", "rtl"),
    ("التاريخ " + LRI + "5" + LRM + " " + LRM + "سبتمبر" + LRM + " " + LRM + "2026" + PDI, "rtl"),
    ("ادفعوا لأمر John Smith مبلغ 1,250.50 جنيه", "rtl"),
    ("Pay Ahmed أحمد محمد 12 only", "ltr"),
    (LRI + "٥ سبتمبر ٢٠٢٦" + PDI + " القاهرة", "rtl"),
    ("فقط 50/100 لا غير", "rtl"),
    ("INV-2026/12 فاتورة", "rtl"),
    ("١٢ - ٠٩ - ٢٠٢٦", "rtl"),
    ("١٢ - ٠٩ - ٢٠٢٦", "ltr"),
    ("السعر: -1,250.00 ج.م", "rtl"),
    ("No. ١٢٣٤ رقم", "ltr"),
    ("(مثال) test 7", "rtl"),
    ("abc  ", "rtl"),
]


def visual_order(text: str, direction: str) -> list[int]:
    out = subprocess.run(
        ["fribidi", "--nopad", "--nobreak", "--" + direction, "--vtol", "--novisual"],
        input=(text + "\n").encode("utf-8"),
        capture_output=True,
        check=True,
    ).stdout.decode("utf-8")
    return [int(n) for n in out.split()]


def main() -> None:
    cases = []
    for text, direction in CASES:
        # fribidi counts code points; every case is inside the BMP, so they are UTF-16 indices too.
        assert all(ord(ch) < 0x10000 for ch in text)
        cases.append({"text": text, "direction": direction, "order": visual_order(text, direction)})
    target = pathlib.Path(__file__).with_name("bidi-fribidi.json")
    lines = ",\n".join("  " + json.dumps(case, ensure_ascii=False) for case in cases)
    target.write_text("[\n" + lines + "\n]\n", encoding="utf-8")


if __name__ == "__main__":
    main()
