#!/usr/bin/env python3
# The JSON index parses with the standard library's parser and has the shape the manual's
# JSON INDEX section gives it: the bundled examples run with --json, checked against their
# typeset index (the same groups and items at each level), and every JSON document that a
# golden case expects.
#
# Usage: tests/json_schema.py INDEXER SOURCE-DIR
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FORMS = {"single", "pair", "range", "suffix"}
KINDS = {"roman_lower", "roman_upper", "arabic", "alpha_lower", "alpha_upper"}
CLASSES = {"symbol", "number", "letter"}


class Bad(Exception):
    pass


def expect(cond, where, what):
    if not cond:
        raise Bad(f"{where}: {what}")


def keys(obj, required, where, optional=()):
    expect(isinstance(obj, dict), where, "not an object")
    missing = set(required) - obj.keys()
    extra = obj.keys() - set(required) - set(optional)
    expect(not missing, where, f"missing {sorted(missing)}")
    expect(not extra, where, f"unknown {sorted(extra)}")


def text(value, where, nonempty=False):
    expect(isinstance(value, str), where, "not a string")
    expect(not nonempty or value != "", where, "empty")


def check_page(p, where):
    keys(p, ["first", "last", "form", "kind", "encap"], where)
    text(p["first"], where + ".first", True)
    text(p["last"], where + ".last", True)
    text(p["encap"], where + ".encap")
    expect(p["form"] in FORMS, where, f"form {p['form']!r}")
    expect(p["kind"] in KINDS, where, f"kind {p['kind']!r}")
    expect(p["form"] != "single" or p["first"] == p["last"], where, "single page with two ends")


def check_xref(x, where):
    keys(x, ["encap", "name", "target", "page"], where)
    text(x["encap"], where + ".encap", True)
    text(x["name"], where + ".name", True)
    text(x["target"], where + ".target")
    # the name and the target are parts of the encapsulator, the target after the name
    at = x["encap"].find(x["name"])
    expect(at >= 0, where, "a name that is not in its encapsulator")
    expect(x["target"] in x["encap"][at + len(x["name"]):], where,
           "a target that does not follow its name in the encapsulator")
    text(x["page"], where + ".page", True)


def check_item(it, level, where, counts):
    keys(it, ["text", "sort", "pages", "xrefs", "items"], where)
    expect(level <= 2, where, "deeper than three levels")
    text(it["text"], where + ".text", True)
    text(it["sort"], where + ".sort", True)
    for name in ("pages", "xrefs", "items"):
        expect(isinstance(it[name], list), where, f"{name} is not a list")
    # an item shows pages, cross-references or sub-items: never nothing at all
    expect(it["pages"] or it["xrefs"] or it["items"], where, "an item with nothing under it")
    for i, p in enumerate(it["pages"]):
        check_page(p, f"{where}.pages[{i}]")
    for i, x in enumerate(it["xrefs"]):
        check_xref(x, f"{where}.xrefs[{i}]")
    counts[level] += 1
    for i, sub in enumerate(it["items"]):
        check_item(sub, level + 1, f"{where}.items[{i}]", counts)


def check_document(doc, where):
    """Checks one document; returns the number of groups and of items at each level."""
    keys(doc, ["groups"], where, optional=["start_page"])
    if "start_page" in doc:
        text(doc["start_page"], where + ".start_page", True)
    expect(isinstance(doc["groups"], list) and doc["groups"], where, "no groups")
    counts = [0, 0, 0]
    for g, group in enumerate(doc["groups"]):
        gw = f"{where}.groups[{g}]"
        keys(group, ["class", "heading", "items"], gw)
        expect(group["class"] in CLASSES, gw, f"class {group['class']!r}")
        text(group["heading"], gw + ".heading", True)
        expect(isinstance(group["items"], list) and group["items"], gw, "no items")
        for i, it in enumerate(group["items"]):
            check_item(it, 0, f"{gw}.items[{i}]", counts)
    return len(doc["groups"]), counts


def load(path):
    with open(path, "rb") as f:
        raw = f.read()
    # strict: UTF-8 only, and no constant that RFC 8259 lacks (NaN, Infinity)
    def no_constant(name):
        raise Bad(f"{path}: {name} is not JSON")
    return json.loads(raw.decode("utf-8"), parse_constant=no_constant)


def typeset_counts(ind):
    """Groups and items at each level of a typeset index with the default style."""
    with open(ind, encoding="utf-8", errors="replace") as f:
        s = f.read()
    return (s.count("\\indexspace") + 1,
            [len(re.findall(r"\n  \\item ", s)), len(re.findall(r"\n    \\subitem ", s)),
             len(re.findall(r"\n      \\subsubitem ", s))])


def main():
    indexer, root = os.path.realpath(sys.argv[1]), sys.argv[2]
    failures = 0
    work = tempfile.mkdtemp()
    try:
        for example in ("book", "mistakes"):
            shutil.copy(os.path.join(root, "examples", example + ".idx"), work)
            for extra in ([], ["--json"]):
                subprocess.run([indexer, "-q"] + extra + [example + ".idx"], cwd=work,
                               check=True)
            try:
                got = check_document(load(os.path.join(work, example + ".json")), example)
                want = typeset_counts(os.path.join(work, example + ".ind"))
                expect(got == want, example, f"groups and items {got}, typeset {want}")
                print(f"{example}.json: ok")
            except (Bad, ValueError) as e:
                print(f"{example}.json: {e}")
                failures += 1
        # every document a golden case expects, as a file or on the standard output
        cases = os.path.join(root, "tests", "cases")
        docs = glob.glob(os.path.join(cases, "*", "expected", "files", "**", "*.json"),
                         recursive=True)
        for args in glob.glob(os.path.join(cases, "*", "args")):
            out = os.path.join(os.path.dirname(args), "expected", "stdout")
            with open(args) as f:
                if "--json" in f.read().split("\n") and os.path.exists(out):
                    docs.append(out)
        for path in sorted(docs):
            if os.path.getsize(path) == 0:
                continue  # nothing written, or a fatal error: the file stays empty
            name = os.path.relpath(path, cases)
            try:
                check_document(load(path), name)
            except (Bad, ValueError) as e:
                print(f"{name}: {e}")
                failures += 1
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
