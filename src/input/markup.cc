// Markup in keys: sort keys without the typesetter's markup (\emph{Zebra} sorts as Zebra and
// \'Ecole as École), and the letter forms that make two spellings of one word one item.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/unicode.h"
#include "input_internal.h"

namespace {

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The control words that stand for a letter of their own: the Latin ones, the letters of the
// Cyrillic font encoding (the Russian, Ukrainian, Belarusian, Bulgarian, Serbian and
// Macedonian alphabets; Ѓ and Ќ are written as accents on Г and К) and the Greek ones. Texts
// with non-Latin letters as commands write every letter so, often inside \IeC {...}.
struct letter_word {
    const char* name;
    const char* letter;
};
const letter_word letter_words[] = {
    {"ss", "ß"}, {"ae", "æ"}, {"AE", "Æ"}, {"oe", "œ"}, {"OE", "Œ"}, {"aa", "å"}, {"AA", "Å"},
    {"o", "ø"},  {"O", "Ø"},  {"l", "ł"},  {"L", "Ł"},  {"i", "ı"},  {"j", "ȷ"},

    {"CYRA", "А"}, {"CYRB", "Б"}, {"CYRV", "В"}, {"CYRG", "Г"}, {"CYRD", "Д"},
    {"CYRE", "Е"}, {"CYRZH", "Ж"}, {"CYRZ", "З"}, {"CYRI", "И"}, {"CYRISHRT", "Й"},
    {"CYRK", "К"}, {"CYRL", "Л"}, {"CYRM", "М"}, {"CYRN", "Н"}, {"CYRO", "О"},
    {"CYRP", "П"}, {"CYRR", "Р"}, {"CYRS", "С"}, {"CYRT", "Т"}, {"CYRU", "У"},
    {"CYRF", "Ф"}, {"CYRH", "Х"}, {"CYRC", "Ц"}, {"CYRCH", "Ч"}, {"CYRSH", "Ш"},
    {"CYRSHCH", "Щ"}, {"CYRHRDSN", "Ъ"}, {"CYRERY", "Ы"}, {"CYRSFTSN", "Ь"},
    {"CYREREV", "Э"}, {"CYRYU", "Ю"}, {"CYRYA", "Я"},
    {"CYRYO", "Ё"}, {"CYRDJE", "Ђ"}, {"CYRIE", "Є"}, {"CYRDZE", "Ѕ"}, {"CYRII", "І"},
    {"CYRYI", "Ї"}, {"CYRJE", "Ј"}, {"CYRLJE", "Љ"}, {"CYRNJE", "Њ"}, {"CYRTSHE", "Ћ"},
    {"CYRUSHRT", "Ў"}, {"CYRDZHE", "Џ"}, {"CYRGUP", "Ґ"},

    {"cyra", "а"}, {"cyrb", "б"}, {"cyrv", "в"}, {"cyrg", "г"}, {"cyrd", "д"},
    {"cyre", "е"}, {"cyrzh", "ж"}, {"cyrz", "з"}, {"cyri", "и"}, {"cyrishrt", "й"},
    {"cyrk", "к"}, {"cyrl", "л"}, {"cyrm", "м"}, {"cyrn", "н"}, {"cyro", "о"},
    {"cyrp", "п"}, {"cyrr", "р"}, {"cyrs", "с"}, {"cyrt", "т"}, {"cyru", "у"},
    {"cyrf", "ф"}, {"cyrh", "х"}, {"cyrc", "ц"}, {"cyrch", "ч"}, {"cyrsh", "ш"},
    {"cyrshch", "щ"}, {"cyrhrdsn", "ъ"}, {"cyrery", "ы"}, {"cyrsftsn", "ь"},
    {"cyrerev", "э"}, {"cyryu", "ю"}, {"cyrya", "я"},
    {"cyryo", "ё"}, {"cyrdje", "ђ"}, {"cyrie", "є"}, {"cyrdze", "ѕ"}, {"cyrii", "і"},
    {"cyryi", "ї"}, {"cyrje", "ј"}, {"cyrlje", "љ"}, {"cyrnje", "њ"}, {"cyrtshe", "ћ"},
    {"cyrushrt", "ў"}, {"cyrdzhe", "џ"}, {"cyrgup", "ґ"},

    {"textAlpha", "Α"}, {"textBeta", "Β"}, {"textGamma", "Γ"}, {"textDelta", "Δ"},
    {"textEpsilon", "Ε"}, {"textZeta", "Ζ"}, {"textEta", "Η"}, {"textTheta", "Θ"},
    {"textIota", "Ι"}, {"textKappa", "Κ"}, {"textLambda", "Λ"}, {"textMu", "Μ"},
    {"textNu", "Ν"}, {"textXi", "Ξ"}, {"textOmicron", "Ο"}, {"textPi", "Π"},
    {"textRho", "Ρ"}, {"textSigma", "Σ"}, {"textTau", "Τ"}, {"textUpsilon", "Υ"},
    {"textPhi", "Φ"}, {"textChi", "Χ"}, {"textPsi", "Ψ"}, {"textOmega", "Ω"},
    {"textalpha", "α"}, {"textbeta", "β"}, {"textgamma", "γ"}, {"textdelta", "δ"},
    {"textepsilon", "ε"}, {"textzeta", "ζ"}, {"texteta", "η"}, {"texttheta", "θ"},
    {"textiota", "ι"}, {"textkappa", "κ"}, {"textlambda", "λ"}, {"textmu", "μ"},
    {"textnu", "ν"}, {"textxi", "ξ"}, {"textomicron", "ο"}, {"textpi", "π"},
    {"textrho", "ρ"}, {"textsigma", "σ"}, {"textvarsigma", "ς"}, {"textfinalsigma", "ς"},
    {"texttau", "τ"}, {"textupsilon", "υ"}, {"textphi", "φ"}, {"textchi", "χ"},
    {"textpsi", "ψ"}, {"textomega", "ω"},
};

}  // namespace

// Looked up by name in a table made once: a text with markup asks for each of its control
// words, and the list is long.
const char* letter_of(std::string_view name) {
    static const std::unordered_map<std::string_view, const char*> by_name = [] {
        std::unordered_map<std::string_view, const char*> m;
        for (const letter_word& w : letter_words) m.emplace(w.name, w.letter);
        return m;
    }();
    auto got = by_name.find(name);
    return got != by_name.end() ? got->second : nullptr;
}

namespace {

// The combining mark an accent command puts on its argument: the control symbols \' \` \^ \"
// \~ \= \. and the one-letter control words \u \v \H \c \k \r \d \b; 0 for any other.
char32_t accent_mark(const std::string& name) {
    if (name.size() != 1) return 0;
    switch (name[0]) {
    case '\'': return 0x301;
    case '`': return 0x300;
    case '^': return 0x302;
    case '"': return 0x308;
    case '~': return 0x303;
    case '=': return 0x304;
    case '.': return 0x307;
    case 'u': return 0x306;
    case 'v': return 0x30c;
    case 'H': return 0x30b;
    case 'c': return 0x327;
    case 'k': return 0x328;
    case 'r': return 0x30a;
    case 'd': return 0x323;
    case 'b': return 0x331;
    }
    return 0;
}

struct reader {
    const char* p;
    const char* end;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void skip_blanks(reader& r) {
    while (r.p < r.end && is_blank(*r.p)) r.p++;
}

// Just inside a group: a control word that sets the form of the rest of the group, a font or
// a language ({\em Zebra}, {\hy ...}), is dropped with the blanks after it. A letter or an
// accent command stands for a character, and a word before a group or alone in the group
// keeps the rules of a control word.
void skip_declaration(reader& r) {
    if (r.end - r.p < 2 || r.p[0] != '\\' || !is_ascii_letter(static_cast<unsigned char>(r.p[1])))
        return;
    const char* q = r.p + 1;
    while (q < r.end && is_ascii_letter(static_cast<unsigned char>(*q))) q++;
    std::string name(r.p + 1, q);
    if (letter_of(name) || accent_mark(name)) return;
    while (q < r.end && is_blank(*q)) q++;
    if (q == r.end || *q == '}' || *q == '{') return;
    r.p = q;
}

// The three call each other: an accent's argument may be a group or a control sequence.
void convert(reader& r, std::string& out, bool in_group);
void control(reader& r, std::string& out);

// The accented character: the argument's first character with the mark, composed where
// Unicode has the composed character. The dotless i and j take the accent as i and j.
void put_accented(std::string arg, char32_t mark, std::string& out) {
    if (arg.empty()) return;
    if (arg.compare(0, 2, "ı") == 0) arg.replace(0, 2, "i");
    if (arg.compare(0, 2, "ȷ") == 0) arg.replace(0, 2, "j");
    size_t first = utf8_char_len(arg.c_str());
    // a byte that begins no UTF-8 character cannot carry a mark: it stays as it is
    if (first == 1 && static_cast<unsigned char>(arg[0]) >= 0x80) {
        out += arg;
        return;
    }
    std::string piece = arg.substr(0, first);
    append_utf8(piece, mark);
    nfc_text(piece);
    out += piece;
    out.append(arg, first, std::string::npos);
}

// The argument of an accent: a group, a control sequence or one character, converted.
void accent(reader& r, char32_t mark, std::string& out) {
    skip_blanks(r);
    std::string arg;
    if (r.p == r.end || *r.p == '}') return;
    if (*r.p == '{') {
        r.p++;
        skip_declaration(r);
        convert(r, arg, true);
    } else if (*r.p == '\\') {
        r.p++;
        control(r, arg);
    } else {
        size_t n = utf8_char_len(r.p);
        if (n > static_cast<size_t>(r.end - r.p)) n = r.end - r.p;
        arg.assign(r.p, n);
        r.p += n;
    }
    put_accented(arg, mark, out);
}

// A control sequence, the backslash already read.
void control(reader& r, std::string& out) {
    if (r.p == r.end) return;
    unsigned char c = static_cast<unsigned char>(*r.p);
    if (!is_ascii_letter(c)) {
        // a control symbol
        r.p++;
        std::string name(1, static_cast<char>(c));
        if (char32_t mark = accent_mark(name)) {
            accent(r, mark, out);
        } else if (c && strchr("&%$#_{}", c)) {
            out += static_cast<char>(c);
        } else if (c == ' ' || c == '\t' || c == '\n') {
            out += ' ';
        } else if (c >= 0x80) {
            // the rest of a UTF-8 character goes with its first byte
            size_t n = utf8_char_len(r.p - 1);
            if (n > static_cast<size_t>(r.end - r.p) + 1) n = r.end - r.p + 1;
            r.p += n - 1;
        }
        return;
    }
    const char* start = r.p;
    while (r.p < r.end && is_ascii_letter(static_cast<unsigned char>(*r.p))) r.p++;
    std::string name(start, r.p);
    skip_blanks(r);
    if (const char* letter = letter_of(name)) {
        out += letter;
    } else if (char32_t mark = accent_mark(name)) {
        accent(r, mark, out);
    } else if (r.p < r.end && *r.p == '{') {
        // the group's content stands for the word, converted where it stands; an empty group
        // only ends the word
        if (r.p + 1 < r.end && r.p[1] == '}') {
            out += name;
            r.p += 2;
        }
    } else {
        out += name;
    }
}

// Converts up to the end, or with in_group up to the '}' that closes the group just opened.
void convert(reader& r, std::string& out, bool in_group) {
    int depth = 0;
    while (r.p < r.end) {
        unsigned char c = static_cast<unsigned char>(*r.p++);
        switch (c) {
        case '\\':
            control(r, out);
            break;
        case '{':
            depth++;
            skip_declaration(r);
            break;
        case '}':
            if (depth == 0 && in_group) return;
            if (depth > 0) depth--;
            break;
        case '$':
            break;
        case '~':
            out += ' ';
            break;
        default:
            out += static_cast<char>(c);
        }
    }
}

// The letter form of a text: the accent commands, the letter commands, \IeC {...} and the
// braces around a single letter replaced by the characters they stand for, every other piece
// of markup kept as written. Two spellings of one word have one letter form.
bool form_text(reader& r, std::string& out, bool in_group);
void form_control(reader& r, std::string& out);

constexpr size_t LETTER_BYTES_MAX = 32;
bool one_letter(const std::string& s) {
    return !s.empty() && utf8_char_len(s.c_str()) == s.size() && starts_with_letter(s.c_str());
}

// An accent command from start, its name read: the accented character, or the command as
// written where its argument is not a character.
void form_accent(reader& r, char32_t mark, const char* start, std::string& out) {
    skip_blanks(r);
    std::string arg;
    bool whole = true;
    if (r.p == r.end || *r.p == '}') {
        whole = false;
    } else if (*r.p == '{') {
        r.p++;
        whole = form_text(r, arg, true);
    } else if (*r.p == '\\') {
        form_control(r, arg);
    } else {
        size_t n = utf8_char_len(r.p);
        if (n > static_cast<size_t>(r.end - r.p)) n = r.end - r.p;
        arg.assign(r.p, n);
        r.p += n;
    }
    if (!whole || arg.empty() || arg[0] == '\\' || arg[0] == '{') {
        out.append(start, r.p);
        return;
    }
    put_accented(arg, mark, out);
}

// A control sequence at its backslash.
void form_control(reader& r, std::string& out) {
    const char* start = r.p++;
    if (r.p == r.end) {
        out += '\\';
        return;
    }
    unsigned char c = static_cast<unsigned char>(*r.p);
    if (!is_ascii_letter(c)) {
        r.p++;
        if (char32_t mark = accent_mark(std::string(1, static_cast<char>(c)))) {
            form_accent(r, mark, start, out);
            return;
        }
        // the rest of a UTF-8 character goes with its first byte
        size_t n = utf8_char_len(r.p - 1);
        if (n > static_cast<size_t>(r.end - r.p) + 1) n = r.end - r.p + 1;
        r.p += n - 1;
        out.append(start, r.p);
        return;
    }
    while (r.p < r.end && is_ascii_letter(static_cast<unsigned char>(*r.p))) r.p++;
    std::string name(start + 1, r.p);
    if (const char* letter = letter_of(name)) {
        // the empty group that ends the word before a letter is part of it: Stra\ss{}e
        skip_blanks(r);
        if (r.end - r.p >= 2 && r.p[0] == '{' && r.p[1] == '}') r.p += 2;
        out += letter;
    } else if (char32_t mark = accent_mark(name)) {
        form_accent(r, mark, start, out);
    } else if (name == "IeC") {
        const char* after = r.p;
        skip_blanks(r);
        if (r.p < r.end && *r.p == '{') {
            r.p++;
            form_text(r, out, true);
        } else {
            r.p = after;
            out.append(start, r.p);
        }
    } else {
        out.append(start, r.p);
        // the group after a word is its argument, braces and all: \emph{x} is not \emphx
        if (r.p < r.end && *r.p == '{') {
            r.p++;
            out += '{';
            if (form_text(r, out, true)) out += '}';
        }
    }
}

// Up to the end, or with in_group up to the '}' that closes the group just opened; whether
// that '}' was found.
bool form_text(reader& r, std::string& out, bool in_group) {
    while (r.p < r.end) {
        char c = *r.p;
        if (c == '}' && in_group) {
            r.p++;
            return true;
        }
        if (c == '\\') {
            form_control(r, out);
        } else if (c == '{') {
            // the group is written in place, so that nested groups cost no copies; a letter,
            // with the marks it may carry, is short
            r.p++;
            size_t at = out.size();
            out += '{';
            if (!form_text(r, out, true)) continue;
            if (out.size() - at <= LETTER_BYTES_MAX) {
                std::string group(out, at + 1);
                nfc_text(group);
                if (one_letter(group)) {
                    out.replace(at, std::string::npos, group);
                    continue;
                }
            }
            out += '}';
        } else {
            out += c;
            r.p++;
        }
    }
    return false;
}

}  // namespace

void strip_markup_text(const std::string& text, std::string& key) {
    key.clear();
    reader r = {text.data(), text.data() + text.size()};
    convert(r, key, false);
}

void letter_form_text(const std::string& text, std::string& form) {
    form.clear();
    reader r = {text.data(), text.data() + text.size()};
    form_text(r, form, false);
    nfc_text(form);
}

// Each distinct text is converted once: an index names most of its terms many times. A text
// without a character that markup begins with needs no conversion and no entry.

bool markup_start(unsigned char c) {
    return c == '\\' || c == '{' || c == '}' || c == '$' || c == '~';
}

void strip_level(std::string& key, std::string& actual) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key.data());
    const unsigned char* end = p + key.size();
    while (p < end && !markup_start(*p)) p++;
    if (p == end) return;
    if (!in.hash_key_set) choose_hash_key();
    uint32_t h = static_cast<uint32_t>(hash_bytes(key.data(), key.size(), 0));
    size_t i = in.strip_table.find(h, [&](uint32_t, uint64_t word) {
        return strcmp(reinterpret_cast<const char*>(word), key.c_str()) == 0;
    });
    const char* texts;
    if (in.strip_table.taken(i)) {
        texts = reinterpret_cast<const char*>(in.strip_table.word_at(i));
    } else {
        std::string s;
        strip_markup_text(key, s);
        char* t = static_cast<char*>(arena_alloc(key.size() + s.size() + 2, 1));
        memcpy(t, key.c_str(), key.size() + 1);
        memcpy(t + key.size() + 1, s.c_str(), s.size() + 1);
        in.strip_table.put(i, h, static_cast<uint32_t>(in.strip_table.used),
                           reinterpret_cast<uintptr_t>(t));
        texts = t;
    }
    const char* s = texts + key.size() + 1;
    // a key that markup alone makes up sorts as written
    if (!*s || strcmp(s, key.c_str()) == 0) return;
    actual = key;
    key = s;
}

namespace {

// The letter form of a level's display text (the sort key where it has none), kept in the
// stores' blocks; the empty text where it is the sort key.
level_form level_letter_form(const level_text& t, std::string& form) {
    const char* display = t.actual()[0] ? t.actual() : t.key();
    size_t len = strlen(display);
    const char* text = display;
    if (memchr(display, '\\', len) || memchr(display, '{', len) || !nfc_composed(display, len)) {
        letter_form_text(std::string(display, len), form);
        char* stored = static_cast<char*>(arena_alloc(form.size() + 1, 1));
        memcpy(stored, form.c_str(), form.size() + 1);
        text = stored;
    }
    if (strcmp(text, t.key()) == 0) text = "";
    return {text, static_cast<uint8_t>(text_class(text))};
}

// Where a level stands: its index, the levels above it (NO_LEVEL above level 0) and the
// number of the first level with its sort key and letter form.
constexpr uint32_t NO_LEVEL = UINT32_MAX;
struct level_place {
    uint32_t index, above0, above1, spelling;
    bool operator==(const level_place& o) const {
        return index == o.index && above0 == o.above0 && above1 == o.above1 &&
               spelling == o.spelling;
    }
};
struct place_hash {
    size_t operator()(const level_place& p) const {
        return static_cast<size_t>(hash_bytes(&p, sizeof p, 0));
    }
};

}  // namespace

void join_spellings() {
    size_t n = in.level_texts.size();
    if (!in.hash_key_set) choose_hash_key();
    in.level_forms.resize(n);
    // The order compares display texts only where it finds the sort keys equal: the same
    // bytes, or numbers of one value. A level whose key no other level has keeps its display
    // text, and only the others are given their letter forms.
    std::vector<uint32_t> key_first(n), key_count(n, 0);
    {
        number_table first{1};
        for (size_t k = 0; k < n; k++) {
            const level_text& t = in.level_texts[k];
            uint32_t h = level_hash(t.key(), t.key_len, nullptr, 0);
            size_t i = first.find(h, [&](uint32_t m, uint64_t) {
                return strcmp(in.level_texts[m].key(), t.key()) == 0;
            });
            // a put may move the slots
            key_first[k] = first.taken(i) ? first.number_at(i) : static_cast<uint32_t>(k);
            if (key_first[k] == k) first.put(i, h, static_cast<uint32_t>(k));
            key_count[key_first[k]]++;
        }
    }
    // spelling: the first level number with the level's sort key and letter form; shared: how
    // many levels have it, by that number
    std::vector<uint32_t> spelling(n), shared(n, 0);
    bool any_shared = false;
    {
        number_table first{1};
        std::string form;
        for (size_t k = 0; k < n; k++) {
            const level_text& t = in.level_texts[k];
            spelling[k] = static_cast<uint32_t>(k);
            if (key_count[key_first[k]] == 1 && t.key_cls != TEXT_NUMBER) {
                in.level_forms[k] = {t.actual(), static_cast<uint8_t>(t.actual_cls)};
                shared[k]++;
                continue;
            }
            level_form f = level_letter_form(t, form);
            in.level_forms[k] = f;
            uint32_t h = level_hash(t.key(), t.key_len, f.text, strlen(f.text));
            size_t i = first.find(h, [&](uint32_t m, uint64_t) {
                return strcmp(in.level_texts[m].key(), t.key()) == 0 &&
                       strcmp(in.level_forms[m].text, f.text) == 0;
            });
            if (first.taken(i)) {
                spelling[k] = first.number_at(i);
                any_shared = true;
            } else {
                first.put(i, h, static_cast<uint32_t>(k));
            }
            shared[spelling[k]]++;
        }
    }
    if (!any_shared) return;

    std::unordered_map<level_place, uint32_t, place_hash> first_read;
    auto joined = [&](uint32_t index, uint32_t above0, uint32_t above1, uint32_t level) {
        // a spelling of one level is that level wherever it stands
        if (shared[spelling[level]] == 1) return level;
        return first_read.emplace(level_place{index, above0, above1, spelling[level]}, level)
            .first->second;
    };
    // the pairs of lower levels by their numbers, made when a first new pair is wanted
    std::unordered_map<uint64_t, uint32_t> pairs;
    auto pair_number = [&](uint32_t l1, uint32_t l2) {
        if (pairs.empty())
            for (size_t k = 0; k < in.sub_pairs.size(); k++) {
                const sub_levels& p = in.sub_pairs[k];
                pairs.emplace(uint64_t(p.level[0]) << 32 | p.level[1], static_cast<uint32_t>(k));
            }
        auto at = pairs.emplace(uint64_t(l1) << 32 | l2, static_cast<uint32_t>(in.sub_pairs.size()));
        if (at.second) in.sub_pairs.push_back(sub_levels{{l1, l2}});
        return at.first->second;
    };
    // A key on which a filing rule reached its match limit is named at the item of its level:
    // it goes with its first entry into the level that entry is joined to.
    std::vector<uint32_t> limit_level[2];
    for (const rule_limit& r : in.rule_limits) limit_level[r.sub].assign(n, NO_LEVEL);
    auto note = [&](int sub, uint32_t from, uint32_t to) {
        if (!limit_level[sub].empty() && limit_level[sub][from] == NO_LEVEL)
            limit_level[sub][from] = to;
    };
    // the entries in the order they were read, so that the first of each item is met first
    for (size_t i = 0; i < in.list_len; i++) {
        index_entry* e = entry_at(i);
        uint32_t index = i < in.entry_index.size() ? in.entry_index[i] : 0;
        uint32_t top = joined(index, NO_LEVEL, NO_LEVEL, e->top);
        const sub_levels lower = in.sub_pairs[e->sub];
        uint32_t l1 = joined(index, top, NO_LEVEL, lower.level[0]);
        uint32_t l2 = joined(index, top, l1, lower.level[1]);
        note(0, e->top, top);
        note(1, lower.level[0], l1);
        note(1, lower.level[1], l2);
        e->top = top;
        if (l1 != lower.level[0] || l2 != lower.level[1]) e->sub = pair_number(l1, l2);
    }
    for (rule_limit& r : in.rule_limits)
        if (limit_level[r.sub][r.level] != NO_LEVEL) r.level = limit_level[r.sub][r.level];
}
