// Unicode and locales: the first character of a text, whether it is a letter, and which
// locales ICU can order an index by.
#include "unicode.h"

#ifdef INDEXER_ICU
#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/strenum.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>
#include <unicode/utf8.h>
#endif

#include <algorithm>
#include <memory>
#include <cstring>
#include <vector>

#include "base.h"
#ifndef INDEXER_ICU
#include "compose_table.h"
#endif

size_t utf8_char_len(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    unsigned c = s[0];
    if (c == 0) return 0;
    if (c < 0x80) return 1;
    // The lead byte fixes the length and the range of the second byte; every later byte is a
    // continuation 80..BF. The narrowed second ranges are what rule out the overlong forms
    // (E0, F0), the surrogates (ED) and everything past U+10FFFF (F4). The NUL that ends the
    // text is no continuation byte, so a sequence cut short fails on it.
    size_t len;
    unsigned lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 1;
    }
    if (s[1] < lo || s[1] > hi) return 1;
    for (size_t k = 2; k < len; k++)
        if (s[k] < 0x80 || s[k] > 0xbf) return 1;
    return len;
}

void append_utf8(std::string& s, char32_t c) {
    // a surrogate or a number past U+10FFFF is no character: nothing is appended
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        if (c >= 0xd800 && c <= 0xdfff) return;
        s += static_cast<char>(0xe0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c <= 0x10ffff) {
        s += static_cast<char>(0xf0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    }
}

#ifdef INDEXER_ICU
// Whether a and b are the same but for the case of their ASCII letters, over n bytes at most.
static bool same_but_case(const char* a, const char* b, size_t n = SIZE_MAX) {
    for (size_t k = 0; k < n; k++) {
        unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}


int starts_with_letter(const char* s) {
    // of ASCII, the letters A to Z in both cases alone are alphabetic
    unsigned char c0 = static_cast<unsigned char>(*s);
    if (c0 < 0x80) return (c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z';
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, -1, c);
    return c > 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

const char* skip_ignorables(const char* s) {
    for (;;) {
        size_t n = utf8_char_len(s);
        if (n < 2) return s;
        int32_t i = 0;
        UChar32 c;
        U8_NEXT(s, i, static_cast<int32_t>(n), c);
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return s;
        s += n;
    }
}

// The next decimal digit of a text (Unicode Nd) with its zero, or -1 for anything else.
static int next_digit(const char*& s, UChar32& zero) {
    size_t n = utf8_char_len(s);
    if (n == 1 && *s >= '0' && *s <= '9') {
        zero = '0';
        return *s++ - '0';
    }
    if (n < 2) return -1;
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, static_cast<int32_t>(n), c);
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return -1;
    int d = u_charDigitValue(c);
    if (d < 0) return -1;
    zero = c - d;
    s += n;
    return d;
}

bool unicode_number(const char* s) {
    if (!*s) return false;
    UChar32 first_zero = -1, zero;
    while (*s) {
        if (next_digit(s, zero) < 0) return false;
        if (first_zero < 0) first_zero = zero;
        if (zero != first_zero) return false;
    }
    return true;
}

std::string number_digits(const char* s) {
    std::string out;
    UChar32 zero;
    for (int d; *s && (d = next_digit(s, zero)) >= 0;) out += static_cast<char>('0' + d);
    return out;
}

int number_value_order(const char* s, const char* t) {
    UChar32 zero;
    // past the leading zeros, the longer run of digits is the greater number
    auto significant = [&zero](const char*& p) {
        const char* q = p;
        while (*q && next_digit(q, zero) == 0) p = q;
        size_t n = 0;
        for (const char* r = p; *r && next_digit(r, zero) >= 0;) n++;
        return n;
    };
    size_t ns = significant(s), nt = significant(t);
    if (ns != nt) return ns < nt ? -1 : 1;
    while (*s && *t) {
        int x = next_digit(s, zero), y = next_digit(t, zero);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

static const icu::Normalizer2* nfc_instance() {
    static const icu::Normalizer2* nfc = nullptr;
    UErrorCode st = U_ZERO_ERROR;
    if (!nfc) nfc = icu::Normalizer2::getNFCInstance(st);
    if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
    return nfc;
}

bool nfc_composed(const char* p, size_t size) {
    // ASCII is composed: eight bytes at a time
    size_t k = 0;
    for (uint64_t w; k + 8 <= size; k += 8) {
        memcpy(&w, p + k, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    // and so are the characters below U+0300 (two bytes led by C2 to CB) and the Han
    // ideographs and hexagrams from U+4000 to U+9FFF (three led by E4 to E9), which compose
    // with nothing before or after them: the texts of most European languages and of Chinese
    // end here
    auto follows = [p, size](size_t at) { return at < size && (p[at] & 0xc0) == 0x80; };
    for (unsigned char c; k < size; k++) {
        c = static_cast<unsigned char>(p[k]);
        if (c < 0x80) continue;
        if (c >= 0xc2 && c <= 0xcb && follows(k + 1)) {
            k++;
        } else if (c >= 0xe4 && c <= 0xe9 && follows(k + 1) && follows(k + 2)) {
            k += 2;
        } else {
            break;
        }
    }
    if (k == size) return true;
    const icu::Normalizer2* nfc = nfc_instance();
    if (!nfc) return true;
    // ICU reads an ill-formed byte as U+FFFD, which composes with nothing, so a text it finds
    // composed is left alone
    UErrorCode st = U_ZERO_ERROR;
    bool composed = nfc->isNormalizedUTF8(icu::StringPiece(p, static_cast<int32_t>(size)), st);
    if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
    return composed || U_FAILURE(st);
}

void nfc_text(std::string& text) {
    // the common case, composed already, is checked without a copy
    if (nfc_composed(text.data(), text.size())) return;
    const icu::Normalizer2* nfc = nfc_instance();
    const char* s = text.c_str();
    size_t end = text.size();
    UErrorCode st = U_ZERO_ERROR;
    // Each run of well-formed characters is normalized by itself; a byte that begins no
    // character stays where it is, between the runs.
    std::string out;
    bool changed = false;
    size_t at = 0;
    while (at < end) {
        size_t run = at;
        for (size_t n; run < end && ((n = utf8_char_len(s + run)) > 1 || !(s[run] & 0x80));)
            run += n;
        icu::StringPiece piece(s + at, static_cast<int32_t>(run - at));
        st = U_ZERO_ERROR;
        if (run > at && !nfc->isNormalizedUTF8(piece, st)) {
            icu::StringByteSink<std::string> sink(&out);
            st = U_ZERO_ERROR;
            nfc->normalizeUTF8(0, piece, sink, nullptr, st);
            if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
            changed = true;
        } else {
            out.append(s + at, run - at);
        }
        if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
        // the ill-formed byte after the run, if any
        if (run < end) out += s[run++];
        at = run;
    }
    if (changed) text.swap(out);
}

// A name is checked against lists that ICU gives once per run, never by opening a collator
// for it: ICU keeps what it opens for the rest of the run, one entry for every name, so a
// style file of many names would cost memory and time for each.
namespace {

// A failure of ICU for want of memory is that, never an unknown name.
void check_memory(UErrorCode st) {
    if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
}

// The languages ICU has locale or collation data for, and the locales with collation data of
// their own (a base name such as de or zh_Hant), each sorted.
std::vector<std::string> languages, collation_locales;

void read_available() {
    if (!languages.empty()) return;
    for (int pass = 0; pass < 2; pass++) {
        int32_t n = pass ? ucol_countAvailable() : uloc_countAvailable();
        for (int32_t i = 0; i < n; i++) {
            const char* name = pass ? ucol_getAvailable(i) : uloc_getAvailable(i);
            if (!name) continue;
            char lang[ULOC_LANG_CAPACITY];
            UErrorCode st = U_ZERO_ERROR;
            uloc_getLanguage(name, lang, sizeof lang, &st);
            check_memory(st);
            if (U_SUCCESS(st) && st != U_STRING_NOT_TERMINATED_WARNING && *lang)
                languages.push_back(lang);
            if (pass) collation_locales.push_back(name);
        }
    }
    for (auto* v : {&languages, &collation_locales}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

bool listed(const std::vector<std::string>& v, const std::string& s) {
    return std::binary_search(v.begin(), v.end(), s);
}

// The collation types of a locale with collation data ("root" for the others): read the first
// time a name asks for one, at most once for each of these locales.
struct collation_types {
    std::string locale;
    std::vector<std::string> types;
};
std::vector<collation_types> types_read;

const std::vector<std::string>& types_of(const std::string& locale) {
    for (const collation_types& t : types_read)
        if (t.locale == locale) return t.types;
    collation_types t{locale, {}};
    UErrorCode st = U_ZERO_ERROR;
    UEnumeration* e = ucol_getKeywordValuesForLocale("collation", locale.c_str(), 0, &st);
    while (U_SUCCESS(st) && e) {
        const char* v = uenum_next(e, nullptr, &st);
        if (!v) break;
        t.types.push_back(v);
    }
    uenum_close(e);
    check_memory(st);
    types_read.push_back(t);
    return types_read.back().types;
}

// The locale whose collation data a base name (de_AT, zh_TW, sr_Latn_RS) falls back to: its
// longest head that has data of its own, else the root.
std::string collation_locale(const char* base) {
    std::string b = base;
    while (!b.empty()) {
        if (listed(collation_locales, b)) return b;
        size_t cut = b.find_last_of('_');
        b.erase(cut == std::string::npos ? 0 : cut);
        while (!b.empty() && b.back() == '_') b.pop_back();
    }
    return "root";
}

bool one_of(const char* v, std::initializer_list<const char*> values) {
    for (const char* w : values)
        if (same_but_case(v, w)) return true;
    return false;
}

// A reordering is a list of distinct script codes (four letters) and groups, '-' between them.
bool reorder_codes(const char* v) {
    std::vector<std::string> seen;
    std::string code;
    for (const char* p = v;; p++) {
        if (*p && *p != '-') {
            code += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
            continue;
        }
        bool group = one_of(code.c_str(), {"space", "punct", "symbol", "currency", "digit"});
        if (!group && (code.size() != 4 || u_getPropertyValueEnum(UCHAR_SCRIPT, code.c_str()) < 0))
            return false;
        if (std::find(seen.begin(), seen.end(), code) != seen.end()) return false;
        seen.push_back(code);
        code.clear();
        if (!*p) return true;
    }
}

// Whether the collation honours a keyword with this value in this locale. Keywords that do
// not touch the collation (numbers, currency, calendar...) are honoured by being left alone.
bool keyword_honoured(const char* key, const char* value, const char* base) {
    if (strcmp(key, "collation") == 0) {
        for (const std::string& t : types_of(collation_locale(base)))
            if (same_but_case(t.c_str(), value)) return true;
        return false;
    }
    if (strcmp(key, "colstrength") == 0)
        return one_of(value, {"primary", "secondary", "tertiary", "quaternary", "identical"});
    if (strcmp(key, "colalternate") == 0) return one_of(value, {"non-ignorable", "shifted"});
    if (strcmp(key, "colcasefirst") == 0) return one_of(value, {"upper", "lower", "no"});
    if (strcmp(key, "colbackwards") == 0 || strcmp(key, "colcaselevel") == 0 ||
        strcmp(key, "colnormalization") == 0 || strcmp(key, "colnumeric") == 0)
        return one_of(value, {"yes", "no"});
    if (strcmp(key, "maxvariable") == 0)
        return one_of(value, {"space", "punct", "symbol", "currency"});
    if (strcmp(key, "colreorder") == 0) return reorder_codes(value);
    // every other collation keyword (the Hiragana quaternary and variable top, which ICU no
    // longer supports, and the unknown ones) is refused; a collation key of a BCP 47 tag
    // begins with k
    bool collation = strncmp(key, "col", 3) == 0 || strcmp(key, "variabletop") == 0 ||
                     strcmp(key, "vt") == 0 || (strlen(key) == 2 && key[0] == 'k');
    return !collation;
}

// The ICU locale ID syntax: a base name of letters, digits, '_' and '-', perhaps a POSIX
// codeset, then perhaps '@' and key=value pairs between ';'. ICU would read many another
// string as some locale.
bool icu_id_syntax(const char* id) {
    const char* p = id;
    auto word = [&p](const char* extra) {
        const char* start = p;
        while (isalnum(static_cast<unsigned char>(*p)) || (*p && strchr(extra, *p))) p++;
        return p > start;
    };
    word("_-");
    if (*p == '.' && (p++, !word("-_"))) return false;
    if (!*p) return true;
    if (*p++ != '@') return false;
    for (;;) {
        if (!word("") || *p++ != '=' || !word("-_+/.")) return false;
        if (!*p) return true;
        if (*p++ != ';') return false;
    }
}

// ICU reads "@", "_" and many another odd ID as the root locale too, so an empty language
// counts only when the ID names it.
bool names_root(const char* id) {
    for (const char* word : {"root", "und"}) {
        size_t n = strlen(word);
        if (same_but_case(id, word, n) &&
            (id[n] == '\0' || id[n] == '-' || id[n] == '_' || id[n] == '@'))
            return true;
    }
    return false;
}

// A name as an ICU locale ID: a BCP 47 tag is read strictly, and what ICU refuses as a tag is
// taken as an ICU ID, whose '_' and '@' a tag cannot hold. false for neither.
bool icu_id(const char* name, std::string& out) {
    char id[512];
    int32_t parsed = 0;
    UErrorCode st = U_ZERO_ERROR;
    int32_t n = uloc_forLanguageTag(name, id, sizeof id, &parsed, &st);
    check_memory(st);
    if (U_SUCCESS(st) && st != U_STRING_NOT_TERMINATED_WARNING && n < int32_t(sizeof id) &&
        static_cast<size_t>(parsed) == strlen(name)) {
        out = id;
        return true;
    }
    out = name;
    return strlen(name) < sizeof id && icu_id_syntax(name);
}

}  // namespace
#else
// Built without ICU, no locale ever orders a run, where the digits and ignorable characters
// beyond ASCII count: these know ASCII's digits alone. The letters are Unicode's, and the accents
// that the markup reader puts on a character compose, by the tables of compose_table.h.

namespace {
char32_t decode(const char* s, size_t n);
}

int starts_with_letter(const char* s) {
    unsigned char c0 = static_cast<unsigned char>(*s);
    if (c0 < 0x80) return (c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z';
    size_t n = utf8_char_len(s);
    if (n < 2) return 0;  // ill-formed: U+FFFD, which is no letter
    char32_t c = decode(s, n);
    const letter_range* end = letter_ranges + sizeof letter_ranges / sizeof letter_ranges[0];
    const letter_range* at = std::upper_bound(
        letter_ranges, end, c, [](char32_t x, const letter_range& r) { return x < r.first; });
    return at != letter_ranges && c <= (at - 1)->last;
}

const char* skip_ignorables(const char* s) { return s; }

bool unicode_number(const char* s) {
    if (!*s) return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9') return false;
    return true;
}

std::string number_digits(const char* s) {
    std::string out;
    for (; *s >= '0' && *s <= '9'; s++) out += *s;
    return out;
}

int number_value_order(const char* s, const char* t) {
    while (*s == '0') s++;
    while (*t == '0') t++;
    size_t ns = number_digits(s).size(), nt = number_digits(t).size();
    if (ns != nt) return ns < nt ? -1 : 1;
    int c = strncmp(s, t, ns);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

// The code point of the well-formed character of n bytes at s.
char32_t decode(const char* s, size_t n) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    if (n == 1) return u[0];
    char32_t c = u[0] & (0x7f >> n);
    for (size_t k = 1; k < n; k++) c = (c << 6) | (u[k] & 0x3f);
    return c;
}

// What base and mark compose to, or 0.
char32_t composed(char32_t base, char32_t mark) {
    const composed_pair* end = composed_pairs + sizeof composed_pairs / sizeof composed_pairs[0];
    const composed_pair* at = std::lower_bound(
        composed_pairs, end, base, [mark](const composed_pair& p, char32_t b) {
            return p.base < b || (p.base == b && p.mark < mark);
        });
    return at != end && at->base == base && at->mark == mark ? at->to : 0;
}

// Composes the text's pairs of a character and a mark in place; false when there is none.
bool compose_pairs(const char* s, size_t size, std::string* out) {
    bool changed = false;
    size_t at = 0;
    while (at < size) {
        size_t n = utf8_char_len(s + at);
        if (n == 0 || at + n > size) n = 1;
        if (n == 1 && (s[at] & 0x80)) {  // a byte that begins no character stays as it is
            if (out) *out += s[at];
            at++;
            continue;
        }
        char32_t c = decode(s + at, n);
        at += n;
        // each mark that composes with the character so far joins it
        for (size_t m; at < size && (m = utf8_char_len(s + at)) > 1 && at + m <= size;) {
            char32_t to = composed(c, decode(s + at, m));
            if (!to) break;
            c = to;
            at += m;
            changed = true;
        }
        if (out) append_utf8(*out, c);
    }
    return changed;
}

}  // namespace

bool nfc_composed(const char* s, size_t size) { return !compose_pairs(s, size, nullptr); }

void nfc_text(std::string& text) {
    std::string out;
    if (compose_pairs(text.data(), text.size(), &out)) text.swap(out);
}
#endif

bool locale_none(const char* name) {
    return !*name || strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0;
}

#ifndef INDEXER_ICU
std::string locale_id(const char*) { return std::string(); }

UCollator* open_tailored(const char*, const std::string&, std::string& error, int32_t& position) {
    error = "built without languages";
    position = 0;
    return nullptr;
}

// No locale opens without ICU, so the rules are never read: sort_tailoring needs a locale.
bool tailoring_ok(const char*, const std::string&, std::string& error, int32_t& position) {
    error.clear();
    position = 0;
    return true;
}
#else
std::string locale_id(const char* name) {
    if (locale_none(name)) return std::string();
    std::string id;
    if (!icu_id(name, id)) return std::string();
    UErrorCode st = U_ZERO_ERROR;
    icu::Locale loc(id.c_str());
    loc.canonicalize(st);
    check_memory(st);
    if (U_FAILURE(st) || loc.isBogus()) return std::string();
    const char* lang = loc.getLanguage();
    bool root = !*lang || strcmp(lang, "root") == 0;
    if (root ? !names_root(name) : (read_available(), !listed(languages, lang)))
        return std::string();

    std::unique_ptr<icu::StringEnumeration> keys(loc.createKeywords(st));
    check_memory(st);
    if (U_FAILURE(st)) return std::string();
    while (keys) {
        const char* key = keys->next(nullptr, st);
        check_memory(st);
        if (U_FAILURE(st)) return std::string();
        if (!key) break;
        char value[ULOC_KEYWORD_AND_VALUES_CAPACITY];
        int32_t n = loc.getKeywordValue(key, value, sizeof value, st);
        check_memory(st);
        if (U_FAILURE(st) || n >= int32_t(sizeof value)) return std::string();
        if (!keyword_honoured(key, value, loc.getBaseName())) return std::string();
    }
    std::string out = loc.getName();
    if (root) out = "root" + out.substr(out.find('@') == std::string::npos ? out.size()
                                                                        : out.find('@'));
    return out;
}

UCollator* open_tailored(const char* id, const std::string& rules, std::string& error,
                         int32_t& position) {
    error.clear();
    position = 0;
    UErrorCode st = U_ZERO_ERROR;
    icu::LocalUCollatorPointer base(ucol_open(id, &st));
    check_memory(st);
    if (U_FAILURE(st)) {
        error = u_errorName(st);
        return nullptr;
    }
    int32_t own_len = 0;
    const UChar* own = ucol_getRules(base.getAlias(), &own_len);
    icu::UnicodeString all(own, own_len);
    // a line end between the two, so that a rule of the locale's never runs on into the first
    // of the run's
    int32_t added_at = all.length() + 1;
    all.append(static_cast<UChar>('\n'));
    all.append(icu::UnicodeString::fromUTF8(rules));
    UParseError where;
    st = U_ZERO_ERROR;
    icu::LocalUCollatorPointer c(ucol_openRules(all.getBuffer(), all.length(), UCOL_DEFAULT,
                                                UCOL_DEFAULT_STRENGTH, &where, &st));
    check_memory(st);
    if (U_FAILURE(st)) {
        error = u_errorName(st);
        // ICU counts UTF-16 units from the start of the whole; the offset is given in the
        // bytes of the run's rules
        int32_t units = where.offset - added_at;
        if (units < 0) units = 0;
        icu::UnicodeString part = all.tempSubString(added_at, units);
        std::string bytes;
        part.toUTF8String(bytes);
        position = static_cast<int32_t>(bytes.size());
        return nullptr;
    }
    // The settings the locale's name asks for (a numeric order, a strength, an order of the
    // scripts) are not in its rules: those in which the locale's collator differs from its
    // rules alone are set again, where the run's rules did not set them themselves.
    st = U_ZERO_ERROR;
    icu::LocalUCollatorPointer plain(
        ucol_openRules(own, own_len, UCOL_DEFAULT, UCOL_DEFAULT_STRENGTH, nullptr, &st));
    check_memory(st);
    if (U_FAILURE(st)) return c.orphan();
    const UColAttribute settings[] = {UCOL_FRENCH_COLLATION, UCOL_ALTERNATE_HANDLING,
                                      UCOL_CASE_FIRST,       UCOL_CASE_LEVEL,
                                      UCOL_NORMALIZATION_MODE, UCOL_STRENGTH,
                                      UCOL_NUMERIC_COLLATION};
    for (UColAttribute a : settings) {
        UErrorCode ast = U_ZERO_ERROR;
        UColAttributeValue asked = ucol_getAttribute(base.getAlias(), a, &ast);
        UColAttributeValue in_rules = ucol_getAttribute(plain.getAlias(), a, &ast);
        if (U_SUCCESS(ast) && asked != in_rules) ucol_setAttribute(c.getAlias(), a, asked, &ast);
    }
    UErrorCode rst = U_ZERO_ERROR;
    int32_t codes[64];
    int32_t n = ucol_getReorderCodes(base.getAlias(), codes, 64, &rst);
    if (U_SUCCESS(rst) && n > 0) ucol_setReorderCodes(c.getAlias(), codes, n, &rst);
    if (ucol_getMaxVariable(base.getAlias()) != ucol_getMaxVariable(plain.getAlias())) {
        rst = U_ZERO_ERROR;
        ucol_setMaxVariable(c.getAlias(), ucol_getMaxVariable(base.getAlias()), &rst);
    }
    return c.orphan();
}

bool tailoring_ok(const char* locale, const std::string& rules, std::string& error,
                  int32_t& position) {
    std::string id = locale_id(locale);
    if (id.empty()) {
        // an unknown locale has had its own error
        error.clear();
        position = 0;
        return true;
    }
    icu::LocalUCollatorPointer c(open_tailored(id.c_str(), rules, error, position));
    return c.isValid();
}
#endif
