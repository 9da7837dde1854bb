#!/usr/bin/env python3
"""Builds the Italian and English interface-text tables from the text table document.

The document holds a Markdown table "| slot | used for | Italian | English |" whose text
cells are expressions: quoted literals (Markdown-escaped quotes inside), joined by " + ",
with the words `warning prefix`, `line break` and `UIText <n>` standing for composed
terms, or the forms `a copy of UIText <n>` and `the same text as <n>`. A prose list below
the table names the slots the other six loaders write.

Writes:
  src/core/language/TextsIT.cpp, TextsEN.cpp   the loaders' data tables
  tests/language/expected_texts.json           every slot's final text after each loader,
                                               and the slot sets of the other loaders

Usage: scripts/extract_uitext.py TABLE.md [REPO_ROOT]
"""
import json
import re
import sys
from pathlib import Path

LANGUAGE_NAMES = {32: "English", 33: "Italiano", 34: "Français", 35: "Español",
                  36: "Deutsch", 37: "Português", 38: "ελληνικά", 39: "русский"}
WARNING_SLOT = 259
HINT_SLOT, HINT_SOURCE = 230, 231


def split_row(line):
    """Splits a table row at the pipes that lie outside quoted literals."""
    cells, cur, quoted, i = [], [], False, 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\" and i + 1 < len(line):
            cur.append(line[i:i + 2])
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        if c == "|" and not quoted:
            cells.append("".join(cur).strip())
            cur = []
        else:
            cur.append(c)
        i += 1
    if quoted:
        raise ValueError("unterminated quote in row: " + line)
    cells.append("".join(cur).strip())
    return cells[1:-1]  # the row starts and ends with a pipe


def unescape(s):
    return re.sub(r"\\(.)", r"\1", s)


TOKEN = re.compile(r'\s*(?:"((?:[^"\\]|\\.)*)"|(warning prefix)|(line break)|UIText (\d+))\s*')


def parse_expr(expr, where):
    """Returns ('copy', n), ('same', n) or ('terms', [term...]); a term is ('lit', s),
    ('warn',), ('lf',) or ('slot', n)."""
    m = re.fullmatch(r"a copy of UIText (\d+)", expr)
    if m:
        return ("copy", int(m.group(1)))
    m = re.fullmatch(r"the same text as (\d+)", expr)
    if m:
        return ("same", int(m.group(1)))
    terms, pos = [], 0
    while True:
        m = TOKEN.match(expr, pos)
        if not m:
            raise ValueError(f"{where}: cannot read {expr[pos:]!r}")
        if m.group(1) is not None:
            terms.append(("lit", unescape(m.group(1))))
        elif m.group(2):
            terms.append(("warn",))
        elif m.group(3):
            terms.append(("lf",))
        else:
            terms.append(("slot", int(m.group(4))))
        pos = m.end()
        if pos == len(expr):
            return ("terms", terms)
        if expr[pos] != "+":
            raise ValueError(f"{where}: expected + at {expr[pos:]!r}")
        pos += 1


# The table gives the English description of the first update method for every update
# and tag method, so the project form showed one description whatever was chosen. These
# are the English texts of the Italian descriptions.
ENGLISH_METHOD_TEXTS = {
    398: ["The search for fields on the database takes place on all the sheets of the selected file.",
          "The searched fields should reside in these sheets and should have unique names.",
          "In case there are two fields with the same name, the first one will be used."],
    399: ["The search for fields on the database takes place on all the sheets of all the files of the project.",
          "The searched fields should have unique names.",
          "In case there are two fields with the same name, the first one will be used."],
    400: ["The relative coordinates method is the standard way Quindro works.",
          "The information in the fields is linked through the coordinates given by the name of the "
          "unique field, its value and the name of the selected field.",
          "With this method, when columns are added, deleted or moved in the original data file, the "
          "link with the information in InDesign stays intact."],
    401: ["The relative coordinates + label method is the most complete linking method of Quindro.",
          "The information in the fields is linked through the coordinates given by the name of the "
          "unique field, its value, the name of the selected field and the name of the sheet.",
          "With this method, when columns are added, deleted or moved in the original data file, the "
          "link with the information in InDesign stays intact.",
          "The link with InDesign is stricter than with the Standard method, since the information is "
          "tied to the name of the single sheet."],
    402: ["The absolute coordinates method is a rigid linking method of Quindro.",
          "The information in the fields is linked only through the coordinates of the sheet.",
          "With this method, when columns are added, deleted or moved in the original data file, the "
          "link with the information in InDesign is lost.",
          "The link with InDesign is rigid, since the information is tied to the coordinates of the element."],
    403: ["The absolute coordinates + label method is the most rigid linking method of Quindro.",
          "The information in the fields is linked through the coordinates of the sheet together with "
          "the name of the sheet itself.",
          "With this method, when columns are added, deleted or moved in the original data file, the "
          "link with the information in InDesign is lost.",
          "The link with InDesign is very rigid, since the information is tied to the coordinates of "
          "the element and to the name of the sheet itself."],
}


def english_method_text(lines):
    terms = []
    for i, line in enumerate(lines):
        if i:
            terms.append(("lf",))
        terms.append(("lit", line))
    return ("terms", terms)


def read_table(lines):
    rows, in_table = {}, False
    for line in lines:
        if line.startswith("| slot | used for | Italian | English |"):
            in_table = True
            continue
        if in_table:
            if not line.startswith("|"):
                break
            if line.startswith("|---"):
                continue
            cells = split_row(line)
            if len(cells) != 4:
                raise ValueError(f"row with {len(cells)} cells: {line}")
            slot = int(cells[0])
            usage = re.sub(r"\s*\(Parts? [^)]*\)", "", cells[1])
            usage = re.sub(r";?\s*written only at program start$", "", usage)
            rows[slot] = (usage, parse_expr(cells[2], f"{slot} IT"),
                          parse_expr(cells[3], f"{slot} EN"))
    for slot, text in ENGLISH_METHOD_TEXTS.items():
        if slot in rows and rows[slot][2] == ("same", 397):
            rows[slot] = (rows[slot][0], rows[slot][1], english_method_text(text))
    return rows


def read_ranges(text):
    out = set()
    for part in re.split(r",\s*|\s+and\s+", text.strip().rstrip(".")):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out


def read_other_sets(lines, table_slots):
    text = "\n".join(lines)
    m = re.search(r"all of them except (.*?)\.\n", text)
    base = table_slots - read_ranges(m.group(1))
    m = re.search(r"`LoadLanguageGR` writes \d+: the same set without (.*?)\.\n", text)
    greek = base - read_ranges(m.group(1))
    return base, greek


class Composer:
    """Resolves the expressions into the table kinds the loaders use and the final texts."""

    def __init__(self, rows, column):
        self.rows, self.column = rows, column

    def expr(self, slot):
        e = self.rows[slot][self.column]
        if e[0] == "same":
            e = self.rows[e[1]][self.column]
        return e

    def entry(self, slot):
        """(kind, literal): kind is Plain, Warning (prefix + literal) or WarningWord
        (slot 259 + literal)."""
        e = self.expr(slot)
        if e[0] == "copy":
            return None
        terms = e[1]
        kind = "Plain"
        if terms[0] == ("warn",):
            kind, terms = "Warning", terms[1:]
        elif terms[0] == ("slot", WARNING_SLOT):
            kind, terms = "WarningWord", terms[1:]
        lit = []
        for p in terms:
            if p[0] == "lit":
                lit.append(p[1])
            elif p[0] == "lf":
                lit.append("\n")
            else:
                raise ValueError(f"slot {slot}: composed term {p} not at the start")
        return kind, "".join(lit)

    def final(self, slot, texts):
        e = self.expr(slot)
        if e[0] == "copy":
            return texts[e[1]]
        out = []
        for p in e[1]:
            if p[0] == "lit":
                out.append(p[1])
            elif p[0] == "lf":
                out.append("\n")
            elif p[0] == "warn":
                out.append("<br><br><b>" + texts[WARNING_SLOT] + "</b>: ")
            else:
                out.append(texts[p[1]])
        return "".join(out)


def cpp_string(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return 'u"' + s + '"'


def write_cpp(path, code, language, rows, composer):
    out = [f"// {language} interface texts. Generated by scripts/extract_uitext.py: do not edit.",
           '#include "LanguageTable.h"', "", "namespace {", "",
           "constexpr LanguageEntry table[] = {"]
    for slot in sorted(rows):
        if slot in LANGUAGE_NAMES:
            continue
        e = composer.entry(slot)
        if e is None:
            continue  # the copy of 231 into 230 is made by the loader
        kind, lit = e
        out.append(f"    // {rows[slot][0]}")
        out.append(f"    {{{slot}, TextKind::{kind}, {cpp_string(lit)}}},")
    out += ["};", "", "} // namespace", "",
            f"constinit const std::span<const LanguageEntry> Texts{code}{{table}};", ""]
    Path(path).write_text("\n".join(out), encoding="utf-8")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    lines = Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    root = Path(sys.argv[2] if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent)
    rows = read_table(lines)
    base, greek = read_other_sets(lines, set(rows))
    expected = {}
    for code, column, language in (("IT", 1, "Italian"), ("EN", 2, "English")):
        comp = Composer(rows, column)
        write_cpp(root / "src/core/language" / f"Texts{code}.cpp", code, language, rows, comp)
        texts = dict(LANGUAGE_NAMES)
        for slot in sorted(rows):
            if slot not in LANGUAGE_NAMES and slot != HINT_SLOT:
                texts[slot] = comp.final(slot, texts)
        texts[HINT_SLOT] = comp.final(HINT_SLOT, texts)
        expected[code] = {str(k): texts[k] for k in sorted(texts)}
    expected["languageNames"] = {str(k): v for k, v in LANGUAGE_NAMES.items()}
    expected["slotsFR"] = sorted(base)
    expected["slotsGR"] = sorted(greek)
    (root / "tests/language").mkdir(parents=True, exist_ok=True)
    with open(root / "tests/language/expected_texts.json", "w", encoding="utf-8") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(f"{len(rows)} slots; other loaders {len(base)} slots, Greek {len(greek)}")


if __name__ == "__main__":
    main()
