#!/usr/bin/env python3
"""Writes a weak, recording default for every export of TesraLink.h.

The recording stand-in of the client library defines the exports its tests
care about; every other export falls back to these defaults, which note
the call by name and answer 0, so a program built against the stand-in
links whatever it calls.

usage: gen_default_exports.py <TesraLink.h> <output.cpp>
"""
import re
import sys


def main():
    header, output = sys.argv[1], sys.argv[2]
    text = open(header, encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    body = text[text.index('extern "C" {'):]
    lines = [
        "// Generated from TesraLink.h: weak recording defaults of every export.",
        '#include "CExportRecorder.h"',
        '#include "tesralink/TesraLink.h"',
        "",
        '#pragma GCC diagnostic ignored "-Wunused-parameter"',
        "",
    ]
    for decl in re.findall(r"TESRA_API\s+([^;{]*?\))\s*;", body, flags=re.S):
        decl = " ".join(decl.split())
        match = re.match(r"(.*?)\b(\w+)\s*\((.*)\)$", decl)
        result, name, params = match.group(1).strip(), match.group(2), match.group(3)
        lines.append('extern "C" __attribute__((weak)) %s %s(%s)' % (result, name, params))
        lines.append("{")
        lines.append('    CExportRecorder::Record("%s");' % name)
        if result != "void":
            lines.append("    return %s();" % result)
        lines.append("}")
        lines.append("")
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
