#!/usr/bin/python3
"""Writes english-num2words.json: English words for a few hundred whole numbers from Debian's
num2words (python3-num2words), an implementation independent of ours.

Run once by hand with the Debian interpreter; the tests read only the JSON:
    /usr/bin/python3 web/src/app/model/words/testdata/make_english_fixture.py

Normalisation, so the texts compare with ours word for word:
- num2words puts a comma after every scale group ("one million, two thousand"): commas are removed;
- it joins tens and units with a hyphen ("twenty-one"): hyphens become spaces;
- it writes the British "and" (after "hundred", and before a last group below 100 that follows a
  scale word): that is our style with "and" on; the tests drop every " and " for the style
  without it.
"""
import json
import pathlib
import random

from num2words import num2words

EDGES = [
    100, 101, 110, 115, 199, 200, 999, 1000, 1001, 1010, 1099, 1100, 1101, 2000, 10000, 10001,
    11000, 100000, 100001, 100100, 999999, 1000000, 1000001, 1000099, 1000100, 1000101, 1002001,
    1050000, 2000050000, 1000000000, 1000000001, 1000000100, 1001000000, 999999999999,
]


def amounts() -> list[int]:
    rng = random.Random(20261214)
    numbers = list(range(0, 121)) + EDGES
    for digits in range(3, 13):
        for _ in range(25):
            numbers.append(rng.randrange(10 ** (digits - 1), 10 ** digits))
    return sorted(set(numbers))


def words(n: int) -> str:
    text = num2words(n, lang="en").replace(",", "").replace("-", " ")
    return " ".join(text.split())


def main() -> None:
    cases = [[n, words(n)] for n in amounts()]
    target = pathlib.Path(__file__).with_name("english-num2words.json")
    lines = ",\n".join("  " + json.dumps(case) for case in cases)
    target.write_text("[\n" + lines + "\n]\n", encoding="utf-8")


if __name__ == "__main__":
    main()
