#!/usr/bin/env python3
"""Generate the compiler's vocabulary tables from the reference text.

Usage: gen_tok_tables.py <reference.md> [out-dir]

Reads three sections of the reference text (found by their titles):
"Keyword, operator and name lookup" (keywords with their parse records, the
operators), "Compiler settings" (the #SET settings) and "Compile driver" (the
AT-command words). Writes, into out-dir (default: modules/tok next to this
script's folder):

  tokkeywords_table.cpp  gaTokRsrvdKeys, gaTokPrimKeyInfo, gaTokOperators
  tokkeywordindex_table.cpp
                         gaTokKeywordRuns, the keyword search's index
  toksettings_table.cpp  gaTokCmds
  tokkeywords_ids.h      the keyword numbers and operator ids by name

and, into out-dir too when it is given, else into compiler/:

  atcmdwords_table.cpp   gaTokAtCmdWords, the compile driver's table

Checks the counts the text states, the key order the keyword search relies
on, and the keyword numbers left unassigned.
"""
import os
import re
import sys


def section(text, title):
    m = re.search(r"^# [^\n]*: " + re.escape(title) + r"\n", text, re.M)
    if not m:
        sys.exit("section not found: " + title)
    end = re.search(r"^# ", text[m.end():], re.M)
    return text[m.start(): m.end() + end.start()] if end else text[m.start():]


def fail(msg):
    sys.exit("gen_tok_tables: " + msg)


def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def key_of(name):
    first = name[0]
    if "a" <= first <= "z":
        first = first.upper()
    n = len(name)
    return (0xFF00 if n > 255 else n << 8) | ord(first)


def stated_number(body, pattern):
    m = re.search(pattern, body)
    if not m:
        fail("stated count not found: " + pattern)
    return [int(g) for g in m.groups()]


def parse_keywords(body):
    rows = []
    row_re = re.compile(r"^\| (\d+) \| ([A-Z0-9$]+) \| (.+?) \| (.+?) \| (.+?) \|$")
    for line in body.splitlines():
        m = row_re.match(line)
        if not m:
            continue
        num, name, rec, ident, letters = m.groups()
        rec = rec.strip()
        if rec == "none":
            kind, handler = "none", None
        elif rec == "function":
            kind, handler = "func", "TokPrsParseBUILTinFUNC"
        elif rec == "SUB":
            kind, handler = "sub", "TokPrsParseBUILTinSUB"
        else:
            hm = re.fullmatch(r"`(Tok\w+)`", rec)
            if not hm:
                fail("unknown parse record %r for %s" % (rec, name))
            kind, handler = "stmt", hm.group(1)
        ident = ident.strip()
        if ident == "-":
            nid = 0xFFFF
        else:
            nid = int(ident, 0)
        letters = letters.strip()
        if kind in ("func", "sub"):
            arglist = "" if letters == "(none)" else letters
            if not re.fullmatch(r"[DEde]*", arglist):
                fail("unexpected letters %r for %s" % (letters, name))
        else:
            if letters != "-":
                fail("letters on a statement: " + name)
            arglist = None
        rows.append((int(num), name, kind, handler, nid, arglist))
    return rows


def check_keywords(rows, body):
    (n_keys,) = stated_number(body, r"`gaTokRsrvdKeys` holds (\d+) records")
    n_prim, n_func, n_sub, n_stmt = stated_number(
        body, r"`gaTokPrimKeyInfo` holds (\d+) records, one for each keyword that has one: "
              r"(\d+) built-in FUNCTIONs, (\d+) built-in SUBs and (\d+) statements")
    if len(rows) != n_keys:
        fail("%d keywords, text says %d" % (len(rows), n_keys))
    counts = {k: sum(1 for r in rows if r[2] == k) for k in ("func", "sub", "stmt", "none")}
    if (counts["func"], counts["sub"], counts["stmt"]) != (n_func, n_sub, n_stmt):
        fail("parse record kinds %r differ from the text" % counts)
    if n_func + n_sub + n_stmt != n_prim:
        fail("parse record total differs")
    keys = [(key_of(r[1]), r[1]) for r in rows]
    if keys != sorted(keys):
        fail("keywords are not sorted by key and name")
    nums = [r[0] for r in rows]
    if nums != sorted(nums) or len(set(nums)) != len(nums):
        fail("keyword numbers are not ascending")
    m = re.search(r"the numbers ([\d, and]+) are not assigned", body)
    if not m:
        fail("unassigned numbers not found")
    missing = {int(x) for x in re.findall(r"\d+", m.group(1))}
    expect = set(range(1, max(nums) + 1)) - set(nums)
    if missing != expect:
        fail("unassigned numbers differ: %r" % sorted(missing ^ expect))
    return n_prim


def parse_operators(body):
    (n_ops,) = stated_number(body, r"`gaTokOperators` holds (\d+) records")
    ops = []
    row_re = re.compile(r"^\| (\d+) \| `(.+?)` \| (\d+) \| (\w+) \|$")
    for line in body.splitlines():
        m = row_re.match(line)
        if m:
            ops.append((int(m.group(1)), m.group(2), int(m.group(3)), m.group(4)))
    if len(ops) != n_ops or [o[0] for o in ops] != list(range(n_ops)):
        fail("operator table: %d records, text says %d" % (len(ops), n_ops))
    return ops


def parse_atcmd_words(body):
    start = body.index("`gaTokAtCmdWords`")
    words = []
    row_re = re.compile(r'^\| (0x[0-9A-Fa-f]+) \| "(.*)" \|$')
    for line in body[start:].splitlines():
        m = row_re.match(line)
        if m:
            words.append((int(m.group(1), 16), m.group(2)))
        elif words and not line.startswith("|"):
            break
    for key, name in words:
        if key != key_of(name):
            fail("AT-command word key 0x%X does not match %r" % (key, name))
    if not words:
        fail("no AT-command words")
    return words


SETTER_NAMES = {
    1: "TokCmdSetArgSimpleByRef",
    2: "TokCmdSetArgStringByRef",
    3: "TokCmdSetOpStackSize",
    4: "TokCmdSetConstStackSize",
    5: "TokCmdSetSimpleGlobalMax",
    6: "TokCmdSetComplexGlobalMax",
    7: "TokCmdSetSimpleLocalMax",
    8: "TokCmdSetComplexLocalMax",
    9: "TokCmdSetSimpleArrayMax",
    10: "TokCmdSetComplexArrayMax",
    11: "TokCmdSetCmpifMask",
}


def parse_settings(body):
    rows = []
    row_re = re.compile(r"^\| (\d+) \| `(\$\w+)` \| (-?\d+) \| (-?\d+) \| (-?\d+) \|")
    for line in body.splitlines():
        m = row_re.match(line)
        if m:
            rows.append((int(m.group(1)), m.group(2), int(m.group(3)), int(m.group(4)), int(m.group(5))))
    if [r[0] for r in rows] != list(range(1, len(SETTER_NAMES) + 1)):
        fail("settings table: ids %r" % [r[0] for r in rows])
    return rows


def i32(v):
    if v == -2147483648:
        return "(-2147483647 - 1)"
    return str(v)


HEADER = "// Generated by tools/gen_tok_tables.py; do not edit.\n"


def write_keywords(path, rows, n_prim, ops):
    out = [HEADER, '#include "tokkeywords.h"\n#include "tokparsefuncs.h"\n', "\n"]
    out.append("const STokPRIMKEYINFO gaTokPrimKeyInfo[TOK_NUMOF_PRIMKEYINFO] = {\n")
    prim_index = {}
    for num, name, kind, handler, nid, arglist in rows:
        if kind == "none":
            continue
        prim_index[num] = len(prim_index)
        args = "nullptr" if arglist is None else c_str(arglist)
        out.append("    {%s, %s, 0x%04X}, // %s\n" % (handler, args, nid, name))
    out.append("};\n\n")
    if len(prim_index) != n_prim:
        fail("parse records written differ from the count")
    out.append("const STokRSRVDKEY gaTokRsrvdKeys[TOK_NUMOF_RSRVDKEYS + 1] = {\n")
    for num, name, kind, handler, nid, arglist in rows:
        prim = "nullptr" if kind == "none" else "&gaTokPrimKeyInfo[%d]" % prim_index[num]
        out.append("    {0x%04X, %s, %d, %s},\n" % (key_of(name), c_str(name), num, prim))
    out.append('    {0, "", 0, nullptr},\n};\n\n')
    out.append("const STokOPERATOR gaTokOperators[TOK_NUMOF_OPERATORS + 1] = {\n")
    for oid, text, opcode, opname in ops:
        out.append("    {%s, %d}, // %d %s\n" % (c_str(text), opcode, oid, opname))
    out.append("    {nullptr, 0},\n};\n")
    with open(path, "w") as f:
        f.write("".join(out))


# The driver's own table: it hands it to the compiler when it opens one.
def write_atcmd_words(path, words):
    out = [HEADER, '#include "atcmdwords.h"\n', "\n"]
    out.append("const STokKEYNAME gaTokAtCmdWords[CD_NUMOF_ATCMDWORDS + 1] = {\n")
    for key, name in words:
        out.append("    {0x%X, %s},\n" % (key, c_str(name)))
    out.append("    {0, nullptr},\n};\n")
    with open(path, "w") as f:
        f.write("".join(out))


# Must match tokkeywordindex.h: names up to 31 bytes, first letters A-Z.
INDEX_LENGTHS = 32
INDEX_LETTERS = 26


def write_keyword_index(path, rows):
    """For each key (length, upper-case first letter) the run of records of
    gaTokRsrvdKeys that have it: the records are sorted by key, so the run
    starts at the first record a scan from the top would reach."""
    runs = {}
    for index, (num, name, kind, handler, nid, arglist) in enumerate(rows):
        length, first = len(name), name[0]
        if length >= INDEX_LENGTHS or not "A" <= first <= "Z":
            fail("keyword %s does not fit the index" % name)
        start, count = runs.get((length, first), (index, 0))
        if start + count != index:
            fail("records of key %s are not together" % name)
        runs[(length, first)] = (start, count + 1)
    out = [HEADER, '#include "tokkeywordindex.h"\n', "\n"]
    out.append("const STokKEYWORDRUN gaTokKeywordRuns[TOK_KEYWORD_INDEX_LENGTHS][TOK_KEYWORD_INDEX_LETTERS] = {\n")
    for length in range(INDEX_LENGTHS):
        cells = []
        for letter in range(INDEX_LETTERS):
            start, count = runs.get((length, chr(ord("A") + letter)), (0, 0))
            cells.append("{%d, %d}" % (start, count))
        out.append("    {%s}, // length %d\n" % (", ".join(cells), length))
    out.append("};\n")
    with open(path, "w") as f:
        f.write("".join(out))


# Keyword names as C names: "$" (the string built-ins) reads _STR.
def keyword_const(name):
    return "TOK_KW_" + name.replace("$", "_STR")


# Operators by their opcode name; the two brackets share NOP and go by text.
BRACKET_NAMES = {"(": "OPEN_BRACKET", ")": "CLOSE_BRACKET"}


def operator_const(text, opname):
    return "TOK_OPID_" + BRACKET_NAMES.get(text, opname)


def write_keyword_ids(path, rows, ops):
    names = [keyword_const(r[1]) for r in rows]
    opnames = [operator_const(o[1], o[3]) for o in ops]
    for group in (names, opnames):
        if len(set(group)) != len(group):
            fail("two constants with one name")
    out = [HEADER, "#ifndef TOKKEYWORDS_IDS_H\n#define TOKKEYWORDS_IDS_H\n\n",
           '#include "coretypes.h"\n\n',
           "// Keyword numbers (mnKeywordEnum of gaTokRsrvdKeys).\n",
           "enum ETokKEYWORD : UI16\n{\n"]
    for (num, name, *_), const in zip(rows, names):
        out.append("    %s = %d,\n" % (const, num))
    out.append("};\n\n")
    out.append("// Operator ids: the index in gaTokOperators, also the precedence.\n")
    for (oid, *_), const in zip(ops, opnames):
        out.append("constexpr I16 %s = %d;\n" % (const, oid))
    out.append("\n#endif\n")
    with open(path, "w") as f:
        f.write("".join(out))


def write_settings(path, rows):
    out = [HEADER, '#include "toksettings.h"\n#include "toksettings_setters.h"\n', "\n"]
    out.append("const STokCMDINFO gaTokCmds[TOK_NUMOF_CMDS + 1] = {\n")
    for cid, name, lo, hi, _default in rows:
        out.append("    {%d, %s, %s, %s, %s},\n" % (cid, c_str(name), i32(lo), i32(hi), SETTER_NAMES[cid]))
    out.append("    {0, nullptr, 0, 0, nullptr},\n};\n")
    with open(path, "w") as f:
        f.write("".join(out))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    text = open(sys.argv[1], encoding="utf-8").read()
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "modules", "tok")
    driver_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "compiler")

    lookup = section(text, "Keyword, operator and name lookup")
    rows = parse_keywords(lookup)
    n_prim = check_keywords(rows, lookup)
    ops = parse_operators(lookup)
    words = parse_atcmd_words(section(text, "Compile driver"))
    settings = parse_settings(section(text, "Compiler settings"))

    write_keywords(os.path.join(out_dir, "tokkeywords_table.cpp"), rows, n_prim, ops)
    write_keyword_index(os.path.join(out_dir, "tokkeywordindex_table.cpp"), rows)
    write_settings(os.path.join(out_dir, "toksettings_table.cpp"), settings)
    write_keyword_ids(os.path.join(out_dir, "tokkeywords_ids.h"), rows, ops)
    write_atcmd_words(os.path.join(driver_dir, "atcmdwords_table.cpp"), words)
    print("keywords %d, parse records %d, operators %d, AT-command words %d, settings %d"
          % (len(rows), n_prim, len(ops), len(words), len(settings)))


if __name__ == "__main__":
    main()
