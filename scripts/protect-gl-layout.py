#!/usr/bin/env python3
"""Wraps the hand-laid-out GL blocks of C++ files in "// clang-format off" / "// clang-format on",
so that scripts/format.sh keeps them as written:
  - a push/begin line (glPushMatrix, glBegin, glPushAttrib, PushScreenSpace, ...) whose body is
    indented deeper than it, up to its pop/end line at the push's own indentation;
  - runs of lines holding two or more gl calls (glTexCoord2f(...); glVertex3f(...);).
Blocks already inside an off/on pair are left alone, so running it again changes nothing.
Usage: protect-gl-layout.py FILE...   (rewrites the files in place; prints the ones changed)"""
import re
import sys

OPEN = re.compile(r"^(\s*)(glPushMatrix\(\);|glPushAttrib\(.*\);|glBegin\(.*\);|Push\w*\(\);)\s*$")
CLOSE = {"glPushMatrix": "glPopMatrix", "glPushAttrib": "glPopAttrib", "glBegin": "glEnd"}
PAIRED_CALLS = re.compile(r"^\s*gl\w+\(.*\);\s*gl\w+\(.*\);")
OFF, ON = "// clang-format off", "// clang-format on"


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def closer_for(opener):
    name = opener.split("(")[0]
    return CLOSE.get(name, name.replace("Push", "Pop", 1))


def protected_lines(lines):
    """Indices of lines already between an off and an on marker."""
    inside, result = False, set()
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped == OFF:
            inside = True
        elif stripped == ON:
            inside = False
        elif inside:
            result.add(i)
    return result


def blocks(lines):
    """(first, last) line indices of every unprotected hand-laid-out block, outermost only."""
    protected = protected_lines(lines)
    found, i = [], 0
    while i < len(lines):
        if i in protected:
            i += 1
            continue
        m = OPEN.match(lines[i])
        if m and i + 1 < len(lines) and lines[i + 1].strip() and indent_of(lines[i + 1]) > len(m.group(1)):
            closer = re.compile(r"^" + m.group(1) + closer_for(m.group(2)) + r"\(")
            end = next((j for j in range(i + 1, len(lines)) if closer.match(lines[j])), None)
            if end is not None:
                found.append((i, end))
                i = end + 1
                continue
        if PAIRED_CALLS.match(lines[i]):
            end = i
            while end + 1 < len(lines) and end + 1 not in protected and PAIRED_CALLS.match(lines[end + 1]):
                end += 1
            found.append((i, end))
            i = end + 1
            continue
        i += 1
    return found


def protect(text):
    lines = text.split("\n")
    for first, last in reversed(blocks(lines)):
        pad = " " * indent_of(lines[first])
        lines.insert(last + 1, pad + ON)
        lines.insert(first, pad + OFF)
    return "\n".join(lines)


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        protected = protect(text)
        if protected != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(protected)
            print(path)


if __name__ == "__main__":
    main(sys.argv[1:])
