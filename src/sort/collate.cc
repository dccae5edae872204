// The locale mode: opening a locale, the texts as its collation sees them, the order and sort
// keys of texts, and the letter groups of its alphabetic index (ICU).
#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/uiter.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/uniset.h>
#include <unicode/uscript.h>
#include <unicode/usetiter.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "base/base.h"
#include "base/unicode.h"
#include "sort_internal.h"
#include "style/style.h"

sort_state so;

namespace {

int32_t collation_form(const char* s, int skip_blanks, std::vector<UChar>& u) {
    size_t bytes = strlen(s);
    // a byte of UTF-8 never gives more than one UTF-16 unit, U+FFFD included
    if (u.size() < bytes + 1) u.resize(bytes + 1);
    // ASCII is its own UTF-16; the rest begins with a character of its own, so it converts
    // by itself as it does within the whole
    size_t ascii = 0;
    while (ascii < bytes && !(s[ascii] & 0x80)) {
        u[ascii] = static_cast<UChar>(s[ascii]);
        ascii++;
    }
    int32_t len = 0;
    if (ascii < bytes) {
        UErrorCode st = U_ZERO_ERROR;
        u_strFromUTF8WithSub(u.data() + ascii, static_cast<int32_t>(u.size() - ascii), &len,
                             s + ascii, static_cast<int32_t>(bytes - ascii), 0xfffd, nullptr,
                             &st);
        if (U_FAILURE(st)) return 0;
    }
    len += static_cast<int32_t>(ascii);
    if (skip_blanks) {
        int32_t out = 0;
        bool skipped = false;  // the space before was skipped: this one is compared
        for (int32_t k = 0; k < len; k++) {
            if (u[k] == ' ' && !skipped) {
                skipped = true;
                continue;
            }
            skipped = false;
            u[out++] = u[k];
        }
        len = out;
    }
    return len;
}

int32_t sort_key(const UCollator* coll, const std::vector<UChar>& u, int32_t len) {
    int32_t need = ucol_getSortKey(coll, u.data(), len, so.key_buf.data(),
                                   static_cast<int32_t>(so.key_buf.size()));
    if (need > static_cast<int32_t>(so.key_buf.size())) {
        so.key_buf.resize(std::max<size_t>(need, 256));
        need = ucol_getSortKey(coll, u.data(), len, so.key_buf.data(), need);
    }
    return need;  // with the NUL that ends the key
}

int32_t sort_key(const std::vector<UChar>& u, int32_t len) {
    return sort_key(so.collator.getAlias(), u, len);
}

UChar32 first_code_point(const char* s) {
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, -1, c);
    return c < 0 ? 0xfffd : c;
}

// The letter a heading shows for a character outside every alphabet of the index: the first
// of its compatibility decomposition (a fullwidth letter gives the letter, a Hangul syllable
// its first jamo), in upper case.
int32_t base_letter(UChar32 c) {
    UErrorCode st = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(st);
    icu::UnicodeString d;
    if (U_SUCCESS(st) && nfkd->getDecomposition(c, d) && d.length() > 0) c = d.char32At(0);
    return u_toupper(c);
}

// The alphabets an index gets besides its locale's own, each from a locale that writes it, so
// that a Latin key in a Russian index goes under its Latin letter, decided by the collation
// that ordered it (Łódź under L), and a Greek key in a French index under its Greek letter.
// Han has none: its letters are the readings of one language (pinyin in zh), not the script's.
struct alphabet {
    const char* locale;
    UScriptCode script;
};
const alphabet alphabets[] = {
    {"en", USCRIPT_LATIN},     {"el", USCRIPT_GREEK},      {"ru", USCRIPT_CYRILLIC},
    {"ka", USCRIPT_GEORGIAN},  {"hy", USCRIPT_ARMENIAN},   {"he", USCRIPT_HEBREW},
    {"ar", USCRIPT_ARABIC},    {"am", USCRIPT_ETHIOPIC},   {"hi", USCRIPT_DEVANAGARI},
    {"bn", USCRIPT_BENGALI},   {"pa", USCRIPT_GURMUKHI},   {"gu", USCRIPT_GUJARATI},
    {"or", USCRIPT_ORIYA},     {"ta", USCRIPT_TAMIL},      {"te", USCRIPT_TELUGU},
    {"kn", USCRIPT_KANNADA},   {"ml", USCRIPT_MALAYALAM},  {"si", USCRIPT_SINHALA},
    {"th", USCRIPT_THAI},      {"lo", USCRIPT_LAO},        {"bo", USCRIPT_TIBETAN},
    {"my", USCRIPT_MYANMAR},   {"km", USCRIPT_KHMER},      {"chr", USCRIPT_CHEROKEE},
    {"ko", USCRIPT_HANGUL},    {"ja", USCRIPT_HIRAGANA},
};

// Whether the locale writes the script: then its own index has that alphabet, in its own
// order (kana in ja, Cyrillic in ru), and no other locale's is added.
bool writes_script(const char* id, UScriptCode script) {
    UScriptCode own[16];
    UErrorCode st = U_ZERO_ERROR;
    int32_t n = uscript_getCode(id, own, 16, &st);
    if (U_FAILURE(st)) return false;
    for (int32_t i = 0; i < n; i++)
        if (own[i] == script || (script == USCRIPT_HIRAGANA && own[i] == USCRIPT_KATAKANA))
            return true;
    return false;
}

// The bucket of a collation form in an index.
int index_bucket(const icu::AlphabeticIndex::ImmutableIndex& index, const UChar* form,
                 int32_t len) {
    UErrorCode st = U_ZERO_ERROR;
    icu::UnicodeString text(false, form, len);  // read-only alias, no copy
    int bucket = index.getBucketIndex(text, st);
    return U_FAILURE(st) ? 0 : bucket;
}

int index_bucket(const icu::AlphabeticIndex::ImmutableIndex& index,
                 const icu::UnicodeString& text) {
    return index_bucket(index, text.getBuffer(), text.length());
}

// Whether the buckets of the index follow the order of the collator c, so that of texts in
// that order each has a bucket no lower than the one before. The index finds a text's bucket
// by a binary search over the lower bounds of its buckets with a primary-strength collator of
// its own: a search that is monotone in that collator's order, which c's refines when the two
// are one collator but for the strength and no case level comes before the primaries. What
// breaks the order is a bucket that shows its texts under another: after a label of several
// primary weights, the index makes one for the texts past the label followed by U+FFFF, shown
// under an earlier bucket; in Chinese the pinyin buckets (U+FDD0 and a letter) are shown
// under the Latin letters. The index is asked where those would be.
bool buckets_follow(const icu::AlphabeticIndex& ai,
                    const icu::AlphabeticIndex::ImmutableIndex& index, UCollator* c) {
    UErrorCode st = U_ZERO_ERROR;
    if (ucol_getAttribute(c, UCOL_CASE_LEVEL, &st) != UCOL_OFF || U_FAILURE(st)) return false;
    std::unique_ptr<icu::Collator> theirs(ai.getCollator().clone());
    std::unique_ptr<icu::Collator> ours(icu::Collator::fromUCollator(c)->clone());
    if (!theirs || !ours) return false;
    theirs->setStrength(icu::Collator::PRIMARY);
    ours->setStrength(icu::Collator::PRIMARY);
    if (!(*theirs == *ours)) return false;
    for (int32_t i = 0; i < index.getBucketCount(); i++) {
        const icu::AlphabeticIndex::Bucket* b = index.getBucket(i);
        if (!b || b->getLabelType() != U_ALPHAINDEX_NORMAL) continue;
        icu::UnicodeString past(b->getLabel());
        past.append(static_cast<UChar>(0xffff));
        if (index_bucket(index, past) != i) return false;
    }
    const icu::UnicodeString base(static_cast<UChar>(0xfdd0));
    int lone = index_bucket(index, base);
    for (UChar letter = 'A'; letter <= 'Z'; letter++)
        if (index_bucket(index, icu::UnicodeString(base).append(letter)) != lone) return false;
    return true;
}

// The letters collation rules of the run tailor, as labels an index does not have yet: a
// letter the rules give a place of its own (&D < ð) begins a group of its own, while one they
// make a variant of another (&a << ā) stays in that letter's group.
icu::UnicodeSet tailored_letters(const icu::AlphabeticIndex::ImmutableIndex& index,
                                 const std::string& rules, UCollator* c) {
    icu::UnicodeSet letters;
    UErrorCode st = U_ZERO_ERROR;
    icu::RuleBasedCollator alone(icu::UnicodeString::fromUTF8(rules), st);
    if (U_FAILURE(st)) return letters;
    std::unique_ptr<icu::UnicodeSet> tailored(alone.getTailoredSet(st));
    std::unique_ptr<icu::Collator> primary(icu::Collator::fromUCollator(c)->clone());
    if (U_FAILURE(st) || !tailored || !primary) return letters;
    primary->setStrength(icu::Collator::PRIMARY);
    icu::UnicodeSetIterator it(*tailored);
    while (it.next()) {
        icu::UnicodeString item = it.getString();
        if (item.isEmpty() || !u_isalpha(item.char32At(0))) continue;
        bool known = false;
        for (int32_t i = 0; i < index.getBucketCount() && !known; i++) {
            const icu::AlphabeticIndex::Bucket* b = index.getBucket(i);
            UErrorCode cst = U_ZERO_ERROR;
            known = b && b->getLabelType() == U_ALPHAINDEX_NORMAL &&
                    primary->compare(item, b->getLabel(), cst) == UCOL_EQUAL;
        }
        if (!known) letters.add(item);
    }
    return letters;
}

// The index of a locale with the alphabets of the other scripts; null when ICU cannot build it.
// With collation rules of the run, the index is built on the tailored collator c and gets the
// letters they tailor. in_order tells whether its buckets follow the order of c
// (buckets_follow).
std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> build_index(const icu::Locale& loc,
                                                                  const char* id, UCollator* c,
                                                                  const std::string& rules,
                                                                  bool& in_order) {
    UErrorCode st = U_ZERO_ERROR;
    std::unique_ptr<icu::AlphabeticIndex> ai;
    if (rules.empty()) {
        ai = std::make_unique<icu::AlphabeticIndex>(loc, st);
    } else {
        // the index adopts the collator it is given
        std::unique_ptr<icu::Collator> own(icu::Collator::fromUCollator(c)->clone());
        auto* rule_based = dynamic_cast<icu::RuleBasedCollator*>(own.get());
        if (!rule_based) return nullptr;
        own.release();
        ai = std::make_unique<icu::AlphabeticIndex>(rule_based, st);
        ai->addLabels(loc, st);
    }
    // ICU thins an index to 99 labels: every letter of every alphabet is kept
    ai->setMaxLabelCount(100000, st);
    if (U_FAILURE(st)) return nullptr;
    for (const alphabet& a : alphabets) {
        if (writes_script(id, a.script)) continue;
        UErrorCode add = U_ZERO_ERROR;
        ai->addLabels(icu::Locale(a.locale), add);
        if (add == U_MEMORY_ALLOCATION_ERROR) return nullptr;
    }
    // owned from the moment ICU makes it, a failed build's remains included
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index(ai->buildImmutableIndex(st));
    if (U_FAILURE(st)) return nullptr;
    if (!rules.empty()) {
        icu::UnicodeSet letters = tailored_letters(*index, rules, c);
        if (!letters.isEmpty()) {
            ai->addLabels(letters, st);
            index.reset(ai->buildImmutableIndex(st));
            if (U_FAILURE(st)) return nullptr;
        }
    }
    in_order = buckets_follow(*ai, *index, c);
    return index;
}

}  // namespace

int collate_open(const char* locale) {
    std::string id = locale_id(locale);
    if (id.empty()) return 0;
    UErrorCode st = U_ZERO_ERROR;
    icu::LocalUCollatorPointer c;
    // the style file's collation rules were checked as it was read, under this locale
    const std::string& rules = sp.sort_tailoring;
    if (rules.empty()) {
        c.adoptInstead(ucol_open(id.c_str(), &st));
    } else {
        std::string error;
        int32_t position = 0;
        c.adoptInstead(open_tailored(id.c_str(), rules, error, position));
        if (!c.isValid()) st = U_ILLEGAL_ARGUMENT_ERROR;
    }
    if (U_FAILURE(st)) return 0;
    // tertiary unless the locale asks for a strength of its own (de-u-ks-level1)
    if (id.find("colstrength=") == std::string::npos)
        ucol_setStrength(c.getAlias(), UCOL_TERTIARY);
    // The index buckets keys by a collator of its own for the same locale, at primary strength.
    icu::Locale loc = icu::Locale::createFromName(id.c_str());
    bool in_order = false;
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index =
        build_index(loc, id.c_str(), c.getAlias(), rules, in_order);
    if (!index) return 0;
    so.buckets_in_order = in_order;
    so.collator = std::move(c);
    so.open_locale = std::make_unique<icu::Locale>(loc);
    so.alpha_index = std::move(index);
    std::vector<int8_t>().swap(so.bucket_normal);
    bs.locale_sort = 1;
    return 1;
}

void reset_sort() { so = sort_state(); }

void collate_close() {
    so.secondary.adoptInstead(nullptr);
    so.collator.adoptInstead(nullptr);
    so.open_locale.reset();
    so.alpha_index.reset();
    so.buckets_in_order = false;
    std::vector<int32_t>().swap(so.first_buckets);
    std::vector<int8_t>().swap(so.bucket_normal);
    bs.locale_sort = 0;
}

int collate_order(const char* s, const char* t, int skip_blanks) {
    int r = strcmp(s, t);
    if (r == 0) return 0;
    int32_t ls = collation_form(s, skip_blanks, so.form_s);
    int32_t lt = collation_form(t, skip_blanks, so.form_t);
    UCollationResult c = ucol_strcoll(so.collator.getAlias(), so.form_s.data(), ls,
                                      so.form_t.data(), lt);
    if (c != UCOL_EQUAL) return c == UCOL_LESS ? -1 : 1;
    return r < 0 ? -1 : 1;
}

void collate_key(const char* s, int skip_blanks, std::string& key) {
    int32_t len = collation_form(s, skip_blanks, so.form_s);
    so.form_len = len;
    int32_t n = sort_key(so.form_s, len);
    key.assign(reinterpret_cast<const char*>(so.key_buf.data()), n > 0 ? n - 1 : 0);
}

void collate_key_secondary(const char* s, std::string& key) {
    if (so.secondary.isNull()) {
        UErrorCode st = U_ZERO_ERROR;
        so.secondary.adoptInstead(ucol_clone(so.collator.getAlias(), &st));
        if (U_FAILURE(st) || so.secondary.isNull()) out_of_core();
        ucol_setStrength(so.secondary.getAlias(), UCOL_SECONDARY);
    }
    int32_t len = collation_form(s, 0, so.form_s);
    int32_t n = sort_key(so.secondary.getAlias(), so.form_s, len);
    key.assign(reinterpret_cast<const char*>(so.key_buf.data()), n > 0 ? n - 1 : 0);
}

void collate_key_head(const char* s, int skip_blanks, char* head, size_t n) {
    int32_t len = collation_form(s, skip_blanks, so.form_s);
    so.form_len = len;
    // A short text's whole key costs less than its head, which ICU reads through an iterator
    // of calls; the general path makes every key whole
    if (static_cast<size_t>(len) <= n || bs.path == PATH_GENERAL) {
        int32_t made = sort_key(so.form_s, len) - 1;
        if (made < 0) made = 0;
        size_t copied = std::min(static_cast<size_t>(made), n);
        memcpy(head, so.key_buf.data(), copied);
        memset(head + copied, 0, n + 1 - copied);
        return;
    }
    // ICU makes the bytes of a key level by level as it reads the text, and stops once it has
    // the bytes asked for
    UCharIterator text;
    uiter_setString(&text, so.form_s.data(), len);
    uint32_t state[2] = {0, 0};
    UErrorCode st = U_ZERO_ERROR;
    int32_t made = ucol_nextSortKeyPart(so.collator.getAlias(), &text, state,
                                        reinterpret_cast<uint8_t*>(head),
                                        static_cast<int32_t>(n), &st);
    if (st == U_MEMORY_ALLOCATION_ERROR) out_of_core();
    if (U_FAILURE(st) || made < 0) made = 0;
    memset(head + made, 0, n + 1 - static_cast<size_t>(made));
}

// The bucket of a collation form in the index.
static int form_bucket(int32_t len) { return index_bucket(*so.alpha_index, so.form_s.data(), len); }

int keyed_bucket() { return so.alpha_index ? form_bucket(so.form_len) : -1; }

// The group of a key in a bucket: outside every alphabet, its first letter tells it apart.
static letter_group group_in(const char* key, int bucket) {
    letter_group g = {bucket, 0};
    // the writer asks this of every key: each bucket's kind is looked up once
    if (so.bucket_normal.empty())
        so.bucket_normal.assign(static_cast<size_t>(so.alpha_index->getBucketCount()) + 1, -1);
    size_t at = bucket >= 0 && static_cast<size_t>(bucket) < so.bucket_normal.size() - 1
                    ? static_cast<size_t>(bucket)
                    : so.bucket_normal.size() - 1;
    if (so.bucket_normal[at] < 0) {
        const icu::AlphabeticIndex::Bucket* b = so.alpha_index->getBucket(bucket);
        so.bucket_normal[at] = !b || b->getLabelType() == U_ALPHAINDEX_NORMAL;
    }
    if (!so.bucket_normal[at]) g.letter = base_letter(first_code_point(skip_ignorables(key)));
    return g;
}

letter_group collate_group(const char* key, int skip_blanks) {
    if (!so.alpha_index) return letter_group{-1, 0};
    int32_t len = collation_form(key, skip_blanks, so.form_s);
    return group_in(key, form_bucket(len));
}

void ordered_buckets(size_t n, const std::function<const char*(size_t)>& text,
                     const std::function<int32_t&(size_t)>& bucket, int skip_blanks) {
    for (size_t i = 0; i < n; i++) bucket(i) = -1;
    if (!so.alpha_index || n == 0) return;
    auto at = [&](size_t i) {
        int32_t& b = bucket(i);
        if (b < 0) b = form_bucket(collation_form(text(i), skip_blanks, so.form_s));
        return b;
    };
    if (!so.buckets_in_order || bs.path == PATH_GENERAL) {
        for (size_t i = 0; i < n; i++) at(i);
        return;
    }
    // The buckets only rise along the texts: where the two ends of a stretch share one, so do
    // all the texts between them, and the index is asked about a few texts for each bucket.
    std::vector<std::pair<size_t, size_t>> stretches{{0, n - 1}};
    while (!stretches.empty()) {
        size_t lo = stretches.back().first, hi = stretches.back().second;
        stretches.pop_back();
        int32_t b = at(lo);
        if (hi - lo < 2) {
            at(hi);
        } else if (at(hi) == b) {
            for (size_t i = lo + 1; i < hi; i++) bucket(i) = b;
        } else {
            size_t mid = lo + (hi - lo) / 2;
            stretches.push_back({mid, hi});
            stretches.push_back({lo, mid});
        }
    }
}

void keep_first_buckets(std::vector<int32_t>& buckets) { so.first_buckets.swap(buckets); }

letter_group first_level_group(uint32_t level, const char* key) {
    if (bs.path != PATH_GENERAL && so.alpha_index && level < so.first_buckets.size() && so.first_buckets[level] >= 0)
        return group_in(key, so.first_buckets[level]);
    return collate_group(key, bs.letter_ordering);
}

std::string group_heading(const letter_group& g, int upper) {
    std::string out;
    if (!so.alpha_index || g.bucket < 0) return out;
    icu::UnicodeString h;
    if (g.letter) {
        h = icu::UnicodeString(static_cast<UChar32>(g.letter));
    } else {
        const icu::AlphabeticIndex::Bucket* b = so.alpha_index->getBucket(g.bucket);
        if (b) h = b->getLabel();
    }
    if (upper)
        h.toUpper(*so.open_locale);
    else
        h.toLower(*so.open_locale);
    h.toUTF8String(out);
    return out;
}
