#!/usr/bin/env python3
"""Writes examples/docs/almanac.txt: a long demo document with one heading a day.

The text is put together from the phrases below with a fixed seed, so running the script
again gives the same bytes. Every heading begins with the key "==".
"""
import calendar
import random
import sys
from pathlib import Path

SUBJECTS = [
    "the river", "the orchard", "the north field", "the old mill", "the harbour",
    "the beech wood", "the village green", "the hill path", "the lower meadow", "the marsh",
    "the kitchen garden", "the church tower", "the high road", "the stone bridge", "the pond",
]
WEATHER = [
    "A grey morning clears by noon.", "Rain sets in before dawn and stays all day.",
    "A hard frost whitens the grass until ten.", "Wind from the west, mild and damp.",
    "Bright and still; smoke rises straight from the chimneys.", "Fog lies in the valley until midday.",
    "Showers chase each other across the hills.", "A warm, heavy afternoon ends in thunder.",
    "Clear skies and a sharp evening chill.", "Low cloud, and a drizzle too fine to see.",
]
SIGHTS = [
    "Rooks are busy in the tall elms.", "The first swallows skim the water.",
    "Blackthorn is out along the hedges.", "Geese pass over in long, untidy lines.",
    "A heron stands motionless in the shallows.", "Bees work the lime flowers all day.",
    "Hazel catkins shake loose their yellow dust.", "Ripe blackberries darken in the lanes.",
    "Starlings gather on the wires at dusk.", "A fox crosses the field in broad daylight.",
    "The elder is heavy with cream-coloured flowers.", "Fieldfares strip the last of the haws.",
]
TASKS = [
    "Mend the fence where the cattle pushed through.", "Sow a short row of lettuce.",
    "Turn the compost heap and cover it against the rain.", "Clean and oil the garden tools.",
    "Lift and divide the crowded clumps of iris.", "Net the strawberries against the birds.",
    "Cut the lavender before the flowers fade.", "Stack the split logs to dry under cover.",
    "Check the stored apples and take out any that have turned.",
    "Clear the ditch so that the water runs freely.", "Plant garlic in well-drained ground.",
    "Rake the leaves into a pen to rot down.",
]
SAYINGS = [
    "Old folk say a wet day now means a dry month to come.",
    "They say in the village that the cuckoo never sings after midsummer.",
    "An old rhyme holds that a red sky at night keeps the shepherd happy.",
    "It is said that frost on this day spares the blossom later.",
    "The saying goes that what is sown in haste is weeded at leisure.",
    "Grandmothers used to hang onions in the window on this day for luck.",
]
TITLES = [
    "Notes on {s}", "A walk by {s}", "Work at {s}", "Morning at {s}", "Evening by {s}",
    "What grows near {s}", "Weather over {s}", "Quiet day at {s}",
]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "examples" / "docs" / "almanac.txt"
    rng = random.Random(1904)
    lines = [
        "A COUNTRY ALMANAC",
        "",
        "One entry for every day of a year: the weather, what was seen, what was done, and now",
        "and then an old saying. Each day begins with two equals signs, the key of this document",
        "in the demo catalogue. It is long on purpose: open it in either interface mode and try",
        "the drop-down list.",
        "",
    ]
    for month in range(1, 13):
        lines.append(f"{calendar.month_name[month].upper()}")
        lines.append("")
        for day in range(1, calendar.monthrange(2026, month)[1] + 1):
            subject = rng.choice(SUBJECTS)
            title = rng.choice(TITLES).format(s=subject)
            lines.append(f"== {calendar.month_name[month]} {day}: {title}")
            lines.append("")
            lines.append(rng.choice(WEATHER) + " " + rng.choice(SIGHTS))
            for _ in range(rng.randint(1, 3)):
                lines.append("- " + rng.choice(TASKS))
            if rng.random() < 0.3:
                lines.append(rng.choice(SAYINGS))
            lines.append("")
    out.write_text("\n".join(lines) + "\n", encoding="ascii", newline="\n")


if __name__ == "__main__":
    main()
