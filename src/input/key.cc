// Entry keys: splitting the first argument into levels, display texts and the encapsulator.
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input_internal.h"
#include "style/style.h"

// The bytes at which a field's plain run stops: the end and the five characters with a rule.
static void make_field_stop() {
    const unsigned char now[5] = {sp.idx_escape, sp.idx_quote, sp.idx_level, sp.idx_encap, sp.idx_actual};
    if (in.stop_made && memcmp(now, in.stop_made_for, sizeof now) == 0) return;
    memset(in.field_stop, 0, sizeof in.field_stop);
    in.field_stop[0] = true;
    for (unsigned char c : now) in.field_stop[c] = true;
    memcpy(in.stop_made_for, now, sizeof now);
    in.stop_made = true;
}

// A field takes each byte of key_arg at most once, and the scanner keeps key_arg within
// ARG_MAX - 1 bytes, so no field can outgrow the room of a key, display text or encapsulator:
// the messages for a field too long have no case here.
int parse_field(size_t& pos, std::string& field, int end_level, int end_encap, int end_actual) {
    const char* arg = in.key_arg;
    const unsigned char esc = sp.idx_escape, quote = sp.idx_quote;
    const unsigned char lev = sp.idx_level, enc = sp.idx_encap, act = sp.idx_actual;
    field.clear();
    auto put = [&](const char* s, size_t k) { field.append(s, k); };
    auto at = [&](size_t i) { return static_cast<unsigned char>(arg[i]); };

    if (bs.compress_blanks && is_blank(at(pos))) pos++;
    make_field_stop();
    for (;;) {
        // the characters that no rule touches go over in one piece
        size_t run = pos;
        while (!in.field_stop[at(run)]) run++;
        if (run > pos) put(arg + pos, run - pos);
        pos = run;

        int escapes = 0;
        while (at(pos) && at(pos) == esc) {
            put(arg + pos, 1);
            pos++;
            escapes++;
        }
        if (at(pos) && at(pos) == quote) {
            if (escapes % 2 == 0) {
                pos++;
                // a quote at the very end protects nothing: the field ends with it
                if (!at(pos)) break;
            }
            put(arg + pos, 1);
            pos++;
            continue;
        }
        unsigned char c = at(pos);
        if (!c || (end_level && c == lev) || (end_encap && c == enc) || (end_actual && c == act))
            break;
        if (c == lev || c == enc || c == act) {
            idx_error("Extra `%c' at position %d of first argument.\n", c,
                      static_cast<int>(pos + 1));
            return 0;
        }
        put(arg + pos, 1);
        pos++;
    }
    if (bs.compress_blanks && !field.empty() && field.back() == ' ') field.pop_back();
    return 1;
}

int parse_key(entry_draft& e) {
    const size_t room = strlen(in.key_arg);
    size_t pos = 0;
    int level = 0;
    bool have_key = false;
    while (pos < room) {
        unsigned char c = static_cast<unsigned char>(in.key_arg[pos]);
        if (c == sp.idx_encap) {
            pos++;
            if (!parse_field(pos, e.encap, 0, 0, 0)) return 0;
            break;
        }
        if (c == sp.idx_actual) {
            pos++;
            if (!parse_field(pos, e.actual[level], level < 2, 1, 0)) return 0;
            continue;
        }
        // Past the first key, only the level separator can end a field and leave the loop
        // here: the display and encapsulator separators are taken above, and a level-3 field
        // never ends at the level separator.
        if (have_key) {
            pos++;
            level++;
        }
        if (!parse_field(pos, e.key[level], level < 2, 1, 1)) return 0;
        have_key = true;
        // a level with a display text of its own has its sort key as written
        if (bs.strip_keys && !(in.key_arg[pos] && static_cast<unsigned char>(in.key_arg[pos]) == sp.idx_actual))
            strip_level(e.key[level], e.actual[level]);
        // under filing rules the German substitution follows them, as each level is filed
        if (bs.german_sort && e.key[level].find('"') != std::string::npos && !rules_apply(level > 0))
            german_subst(e.key[level], e.actual[level]);
    }
    if (e.key[0].empty() || (e.key[1].empty() && (!e.actual[1].empty() || !e.key[2].empty())) ||
        (e.key[2].empty() && !e.actual[2].empty())) {
        idx_error("Illegal null field.\n");
        return 0;
    }
    return 1;
}
