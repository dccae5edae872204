#!/usr/bin/env python3
# Checks a generated raw index file against the request syntax with the default characters
# (independently of indexer, which may not read it yet) and prints what the file is made of.
# Usage: bench/check_idx.py FILE   (exit status 1 when some line is not a valid request)
import collections
import re
import sys

QUOTE, ESCAPE, LEVEL, ACTUAL, ENCAP = ord('"'), ord('\\'), ord('!'), ord('@'), ord('|')
REQUEST = re.compile(rb'^[ \t]*\\indexentry[ \t]*\{')


def read_key(line, i):
    """The first argument from position i (after its opening brace): (text, position after
    the closing brace) or an error text."""
    depth, key = 0, bytearray()
    while i < len(line):
        c = line[i]
        i += 1
        if c in (QUOTE, ESCAPE):
            if i >= len(line):
                return 'quote or escape at the end of the line'
            key += bytes([c, line[i]])
            i += 1
        elif c == ord('{'):
            depth += 1
            key.append(c)
        elif c == ord('}'):
            if depth == 0:
                if len(key) > 1023:
                    return 'key longer than 1023'
                return bytes(key), i
            depth -= 1
            key.append(c)
        else:
            key.append(c)
    return 'first argument not closed'


def split_key(arg):
    """Levels [key, display] and the encapsulator, by the field rules; or an error text."""
    levels, encap = [[bytearray(), bytearray()]], bytearray()
    level, kind, escapes, i = 0, 'key', 0, 0
    while i < len(arg):
        c = arg[i]
        field = encap if kind == 'encap' else levels[level][kind == 'actual']
        if c == ESCAPE:
            escapes += 1
            field.append(c)
            i += 1
            continue
        if c == QUOTE:
            if escapes % 2:
                field.append(c)
            elif i + 1 < len(arg):
                i += 1
                field.append(arg[i])
            escapes = 0
            i += 1
            continue
        escapes = 0
        i += 1
        if c == LEVEL:
            if kind == 'encap' or level == 2:
                return 'extra ! at %d' % i
            level, kind = level + 1, 'key'
            levels.append([bytearray(), bytearray()])
        elif c == ACTUAL:
            if kind != 'key':
                return 'extra @ at %d' % i
            kind = 'actual'
        elif c == ENCAP:
            if kind == 'encap':
                return 'extra | at %d' % i
            kind = 'encap'
        else:
            field.append(c)
    while len(levels) < 3:
        levels.append([bytearray(), bytearray()])
    (k0, _), (k1, a1), (k2, a2) = levels
    if not k0 or (not k1 and (a1 or k2)) or (not k2 and a2):
        return 'null field'
    levels = [(bytes(k), bytes(a)) for k, a in levels if k]
    return levels, bytes(encap)


def parse_page(t, fields):
    """Appends (kind, value) for each field of page text t; returns an error text or None."""
    if not t:
        return 'illegal page number (empty field)'
    f, after = t[0:1], t[1:]
    if len(fields) == 10:
        return 'too many fields'
    if f.isdigit():
        digits = t.split(b'-', 1)[0]
        if not digits.isdigit():
            return 'illegal arabic digit in %r' % t
        if len(digits) > 5:
            return 'arabic page too big'
        fields.append(('n', int(digits)))
    elif (f in b'ivxlcdm' and not after.startswith(b'-')) or f == b'I' or \
            (f in b'VXLCDM' and not after.startswith(b'-')):
        letters = b'ivxlcdm' if f.islower() else b'IVXLCDM'
        numeral = t.split(b'-', 1)[0]
        if any(c not in letters for c in numeral):
            return 'illegal roman numeral %r' % t
        if len(numeral) >= 16:
            return 'roman page too big'
        fields.append(('r' if f.islower() else 'R', roman_value(numeral.lower())))
    elif f.isalpha() and f.isascii():
        fields.append(('a' if f.islower() else 'A', f.lower()[0] - 97))
        return parse_page(after[1:], fields) if after.startswith(b'-') else None
    else:
        return 'illegal page number %r' % t
    rest = t[len(t.split(b'-', 1)[0]):]
    return parse_page(rest[1:], fields) if rest else None


def roman_value(s):
    value = {ord('i'): 1, ord('v'): 5, ord('x'): 10, ord('l'): 50, ord('c'): 100,
             ord('d'): 500, ord('m'): 1000}
    total, pending = 0, 0
    for c in s:
        v = value[c]
        if pending == 0:
            pending = v
        elif pending < v:
            total, pending = total + v - pending, 0
        else:
            total, pending = total + pending, v
    return total + pending


def check_line(line):
    m = REQUEST.match(line)
    if not m:
        return 'not a request'
    r = read_key(line, m.end())
    if isinstance(r, str):
        return r
    arg, i = r
    m2 = re.compile(rb'[ \t]*\{[ \t]*([^ \t{}]{1,15})[ \t]*\}[ \t]*$').match(line, i)
    if not m2:
        return 'bad second argument'
    k = split_key(arg)
    if isinstance(k, str):
        return k
    p = []
    err = parse_page(m2.group(1), p)
    if err:
        return err
    return k, m2.group(1), p


def first_class(key):
    if key.isdigit():
        return 'number'
    if 33 <= key[0] <= 64 or 91 <= key[0] <= 96 or 123 <= key[0] <= 126:
        return 'symbol'
    return 'capital' if 65 <= key[0] <= 90 else 'letter'


def main():
    data = open(sys.argv[1], 'rb').read()
    lines = data.split(b'\n')
    if lines and lines[-1] == b'':
        lines.pop()
    bad, stats, ranges = 0, collections.Counter(), collections.defaultdict(list)
    keys = collections.Counter()
    for n, line in enumerate(lines, 1):
        r = check_line(line)
        if isinstance(r, str):
            bad += 1
            if bad <= 10:
                print('line %d: %s: %r' % (n, r, line[:120]))
            continue
        (levels, encap), page, fields = r
        stats['levels %d' % len(levels)] += 1
        stats['display text'] += any(a for _, a in levels)
        stats['first key ' + first_class(levels[0][0])] += 1
        stats['page ' + ('composite' if len(fields) > 1 else fields[0][0])] += 1
        name = tuple(tuple(l) for l in levels)
        keys[levels[0][0]] += 1
        if encap[:1] in (b'(', b')'):
            ranges[name].append((fields, encap[:1], n))
            stats['range ' + encap[:1].decode()] += 1
        elif encap:
            stats['encap ' + re.match(rb'[a-z]*', encap).group().decode()] += 1
    # A range closes on a later page of the key it opened, and opens again only after that;
    # pages sort by kind (in the built-in precedence), then value.
    for name, ops in ranges.items():
        ops.sort(key=lambda o: ([('rnaRA'.index(k[0]), v) for k, v in o[0]], o[2]))
        expect = b'('
        for fields, op, n in ops:
            if op != expect:
                stats['range out of turn'] += 1
            expect = b')' if op == b'(' else b'('
        if expect == b')':
            stats['range left open'] += 1
    total = len(lines)
    print('%d lines, %d invalid, %d distinct main keys' % (total, bad, len(keys)))
    for k in sorted(stats):
        print('  %-22s %8d  %5.1f%%' % (k, stats[k], 100.0 * stats[k] / max(total, 1)))
    print('  most frequent main keys:',
          ', '.join('%s %d' % (k.decode(errors='replace'), c) for k, c in keys.most_common(5)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
