// The scanner's shortcut for plain requests (its contract is in shortcut.h): the classes of the
// bytes, the first argument cut by the loop over its bytes with a part or from the masks of 64
// bytes, the whole line cut in place, and the runs of such lines on each path.
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "shortcut.h"
#include "style/style.h"

namespace {
void make_rows();
}

// The shortcut runs only where the parameters leave every byte one part: the characters
// with a rule apart from each other and from the blanks, the line end and the NUL, and a
// keyword that the general reading would compare as it stands in the input.
void set_fast_class() {
    const unsigned char ruled[] = {sp.idx_aopen, sp.idx_aclose, sp.idx_quote, sp.idx_escape,
                                     sp.idx_level, sp.idx_actual, sp.idx_encap};
    bool seen[256] = {};
    for (unsigned char c : {' ', '\t', '\n', '\0'}) seen[c] = true;
    in.fast_ok = bs.path != PATH_GENERAL;
    for (unsigned char c : ruled) {
        if (seen[c]) in.fast_ok = false;
        seen[c] = true;
    }
    const std::string& kw = sp.idx_keyword;
    if (kw.empty() || kw.size() > ARG_MAX) in.fast_ok = false;
    for (unsigned char c : kw)
        if (is_blank(c) || c == '\n' || c == sp.idx_aopen) in.fast_ok = false;

    unsigned char* k = in.fast_class;
    memset(k, F_PLAIN, sizeof in.fast_class);
    k[sp.idx_escape] = F_ESCAPE;
    k[sp.idx_aopen] = F_OPEN;
    k[sp.idx_aclose] = F_CLOSE;
    k[sp.idx_level] = F_LEVEL;
    k[sp.idx_actual] = F_ACTUAL;
    k[sp.idx_encap] = F_ENCAP;
    // what only the general rules handle: quotes, the line end (also the block's end), a NUL
    // (the key ends there), compressed tabs, and the German double quote; a compressed space
    // is looked at where it stands
    for (unsigned char c : {sp.idx_quote, uint8_t('\n'), uint8_t('\0')}) k[c] = F_STOP;
    if (bs.compress_blanks) {
        k[uint8_t(' ')] = F_SPACE;
        k[uint8_t('\t')] = F_STOP;
    }
    if (bs.german_sort) k[uint8_t('"')] = F_STOP;
    int n = 0, stops = 0;
    for (int c = 0; c < 256; c++) {
        if (k[c] == F_STOP) stops++;
        if (k[c] != F_PLAIN && n < PART_BYTES) in.fast_parts[n++] = static_cast<unsigned char>(c);
    }
    in.fast_part_count = n;
    in.fast_stop_count = stops;
    // the masks compare at most STOPS_MAX stopping bytes; each byte with a part is looked for
    if (stops > STOPS_MAX || n > PART_BYTES) in.fast_ok = false;
    while (n < PART_BYTES) in.fast_parts[n++] = '\n';
    // a page number of digits alone is one arabic field when no compositor begins at a digit
    unsigned char comp0 = static_cast<unsigned char>(sp.page_comp.c_str()[0]);
    in.fast_digits = comp0 && !is_digit(comp0);
    make_rows();
}

namespace {

// The markup that --strip-markup takes out of a key begins at one of these. A test of each
// byte rather than a search of the set for it: every byte of every key is looked at.
inline bool has_markup(const char* s, size_t n) {
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c == '\\' || c == '{' || c == '}' || c == '$' || c == '~') return true;
    }
    return false;
}

// The fields of a first argument as the shortcut cuts them, key l at l, display text l at
// LEVELS + l, the encapsulator at ENCAP_FIELD, each from b to e; one definition of the order in
// which the general reading opens them, for both ways of cutting.
constexpr int ENCAP_FIELD = 2 * LEVELS;
constexpr int FIELDS = ENCAP_FIELD + 1;

struct field_walk {
    const unsigned char* b[FIELDS];
    const unsigned char* e[FIELDS];
    int field = 0, level = 0;

    explicit field_walk(const unsigned char* arg) {
        for (int f = 0; f < FIELDS; f++) b[f] = e[f] = arg;
    }
    // The field character of the part at q opens the next field: false where the general
    // reading would report it (a level past the last, a second display text, anything after
    // the encapsulator).
    bool step(unsigned char part, const unsigned char* q) {
        if (part == F_LEVEL) {
            if (field == LEVELS - 1 || field == 2 * LEVELS - 1 || field == ENCAP_FIELD) return false;
            e[field] = q;
            field = ++level;
        } else if (part == F_ACTUAL) {
            if (field >= LEVELS) return false;
            e[field] = q;
            field = LEVELS + level;
        } else {
            if (field == ENCAP_FIELD) return false;
            e[field] = q;
            field = ENCAP_FIELD;
        }
        b[field] = q + 1;
        return true;
    }
    // The argument from arg ends at q: false where the general reading would reject it, for its
    // length or for a level without a key.
    bool end(const unsigned char* arg, const unsigned char* q) {
        e[field] = q;
        if (q - arg > ARG_MAX - 1) return false;
        for (int l = 0; l <= level; l++)
            if (e[l] == b[l]) return false;
        return true;
    }
};

// The ways of finding the bytes with a part, of counting the digits of a page and, with masks
// set, of making the masks of 64 bytes: plain code, and the kernels of each instruction set.
struct portable_way {
    static constexpr bool masks = false;
    static const unsigned char* next_part(const unsigned char* q, const part_vectors&) {
        const unsigned char* cls = in.fast_class;
        // eight bytes at a time while none of them has a part (the block has room past its end)
        while (!(cls[q[0]] | cls[q[1]] | cls[q[2]] | cls[q[3]] | cls[q[4]] | cls[q[5]] |
                 cls[q[6]] | cls[q[7]]))
            q += 8;
        while (cls[*q] == F_PLAIN) q++;
        return q;
    }
    static int digits_at(const unsigned char* p) {
        int n = 0;
        while (n < 16 && is_digit(p[n])) n++;
        return n;
    }
    static part_masks masks_at(const mask_vectors&, const unsigned char*) { return {}; }
};

#ifdef INDEXER_X86_KERNELS
struct sse2_way : portable_way {
    static const unsigned char* next_part(const unsigned char* q, const part_vectors& v) {
        return next_part_sse2(q, v);
    }
    static int digits_at(const unsigned char* p) { return digits_at_sse2(p); }
};
struct avx2_way : sse2_way {
    static constexpr bool masks = true;
    static part_masks masks_at(const mask_vectors& v, const unsigned char* p) {
        return masks_avx2(v, p);
    }
};
struct avx512_way : sse2_way {
    static constexpr bool masks = true;
    static part_masks masks_at(const mask_vectors& v, const unsigned char* p) {
        return masks_avx512(v, p);
    }
};
#endif

// The first argument from arg on, cut by the loop over its bytes with a part: gives its closing
// delimiter, with the fields in w, or null for an argument the shortcut leaves.
template <class Way>
const unsigned char* cut_first_arg(const unsigned char* arg, const part_vectors& pv, field_walk& w) {
    const unsigned char* q = arg;
    int depth = 0;
    const unsigned char* cls = in.fast_class;
    for (;; q++) {
        q = Way::next_part(q, pv);
        switch (cls[*q]) {
        case F_ESCAPE: {
            // before a plain byte or a brace an escape is an ordinary byte to both readings
            unsigned char k = cls[q[1]];
            if (k != F_PLAIN && k != F_OPEN && k != F_CLOSE) return nullptr;
            q++;
            continue;
        }
        case F_SPACE: {
            // a single space within a field, between bytes that are neither blanks nor the
            // argument's or a field's ends, is one that compression leaves as it stands
            unsigned char before = cls[q[-1]], after = cls[q[1]];
            if (q == w.b[w.field] || (before != F_PLAIN && before != F_OPEN && before != F_CLOSE) ||
                (after != F_PLAIN && after != F_OPEN && after != F_ESCAPE))
                return nullptr;
            continue;
        }
        case F_OPEN:
            depth++;
            continue;
        case F_CLOSE:
            if (depth) {
                depth--;
                continue;
            }
            break;
        case F_LEVEL:
        case F_ACTUAL:
        case F_ENCAP:
            if (!w.step(cls[*q], q)) return nullptr;
            continue;
        default:
            return nullptr;
        }
        break;
    }
    return w.end(arg, q) ? q : nullptr;
}

// The bits set in x, without the instruction that counts them, which this file is not compiled
// to assume.
inline int count_bits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// The first argument from arg on, cut from the masks of the 64 bytes there without a step per
// byte with a part: the same fields as cut_first_arg gives, or null, when the argument ends
// within them and holds only braces, escapes before plain bytes or braces, field characters in
// an order the shortcut takes, and spaces it takes; anything else is left to cut_first_arg,
// which takes it or not.
inline const unsigned char* cut_by_masks(const unsigned char* arg, const part_masks& m,
                                         field_walk& w) {
    // an escaped byte is an ordinary one, brace or not
    uint64_t escaped = m.escape << 1;
    uint64_t open = m.open & ~escaped, close = m.close & ~escaped;
    // the argument ends at the first closing brace after as many opening ones as closing ones
    uint64_t below;
    int end;
    for (uint64_t c = close;; c &= c - 1) {
        if (!c) return nullptr;
        end = __builtin_ctzll(c);
        below = (uint64_t(1) << end) - 1;
        if (!(open & below) || count_bits(open & below) == count_bits(close & below)) break;
    }
    uint64_t fields = m.level | m.actual | m.encap;
    uint64_t odd = m.stop | (escaped & (m.escape | m.space | m.stop | fields));
    // a space needs a byte before it in its field that is no blank, escape or field end, and
    // after it one that is no blank or field end, nor the closing brace
    if (m.space)
        odd |= m.space & ((m.escape | m.space | m.stop | fields) << 1 | 1 |
                          (m.space | m.stop | fields | m.close) >> 1);
    if (odd & below) return nullptr;
    // the field characters in their order, by the same steps as the loop's
    for (uint64_t f = fields & below; f; f &= f - 1) {
        int at = __builtin_ctzll(f);
        unsigned char part = (m.level >> at & 1) ? F_LEVEL : (m.actual >> at & 1) ? F_ACTUAL : F_ENCAP;
        if (!w.step(part, arg + at)) return nullptr;
    }
    return w.end(arg, arg + end) ? arg + end : nullptr;
}

// A whole request from p, the first byte of its line, to its line end within the block, that
// no rule beyond the plain ones touches: its keyword, first argument, second argument and line
// end are cut in place, into what the general reading would append. Gives the byte after the
// line end, or null for any other line, which is left to the general reading. The masks cut
// most first arguments where the way has them; the loop over their bytes with a part takes the
// others. A request the general reading would reject for its page alone, one of six digits or
// more, is taken too, with its page set in too_big (left as it is for a request taken whole);
// its view is not one to append.
template <class Way>
const unsigned char* cut_line(const unsigned char* p, request_ahead& c, const part_vectors& pv,
                              const mask_vectors& mv, const unsigned char*& too_big) {
    const size_t kw = sp.idx_keyword.size();
    if (static_cast<size_t>(in.in_end - p) <= kw || !same_bytes(p, sp.idx_keyword.data(), kw) ||
        p[kw] != sp.idx_aopen)
        return nullptr;
    const unsigned char* const arg = p + kw + 1;
    field_walk w(arg);
    const unsigned char* q = nullptr;
    // the masks look at 64 bytes, all of them read from the input
    if constexpr (Way::masks)
        if (in.in_end - arg >= 63) q = cut_by_masks(arg, Way::masks_at(mv, arg), w);
    if (!q) {
        w = field_walk(arg);
        q = cut_first_arg<Way>(arg, pv, w);
        if (!q) return nullptr;
    }

    // the second argument, closed before the line end, and the line end after blanks; most
    // often up to five digits, which make one arabic field
    if (q[1] != sp.idx_aopen) return nullptr;
    const unsigned char* pg = q + 2;
    const unsigned char* pe = pg;
    int32_t value = 0;
    int nd = Way::digits_at(pg);
    bool digits = nd > 0 && nd <= 5 && pg[nd] == sp.idx_aclose && in.fast_digits;
    bool long_digits = false;
    if (digits) {
        // the digits as one word, first digit lowest and zeros before it up to eight digits,
        // joined in pairs, then fours, then eights (the bytes after them are shifted out)
        uint64_t x = (load_first_low(pg) - 0x3030303030303030u) << (8 * (8 - nd));
        x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ffu;
        x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffffu;
        value = static_cast<int32_t>((x * 10000 + (x >> 32)) & 0xffffffffu);
        pe = pg + nd;
    }
    if (!digits) {
        // the first field of such a page would be more than five digits, whatever follows them
        long_digits = nd > 5 && nd < PAGE_ARG_MAX && pg[nd] == sp.idx_aclose && in.fast_digits;
        while (pe - pg < PAGE_ARG_MAX && *pe && *pe != sp.idx_aclose && *pe != '\n' &&
               !is_blank(*pe))
            pe++;
        if (pe == pg || pe - pg > PAGE_ARG_MAX - 1 || *pe != sp.idx_aclose) return nullptr;
    }
    const unsigned char* nl = pe + 1;
    while (is_blank(*nl)) nl++;
    if (*nl != '\n' || nl == in.in_end) return nullptr;

    request_view& r = c.r;
    for (int f = 0; f < LEVELS; f++) {
        r.key[f] = reinterpret_cast<const char*>(w.b[f]);
        r.key_len[f] = static_cast<size_t>(w.e[f] - w.b[f]);  // 0 past the last level
        r.actual[f] = reinterpret_cast<const char*>(w.b[LEVELS + f]);
        r.actual_len[f] = static_cast<size_t>(w.e[LEVELS + f] - w.b[LEVELS + f]);
    }
    // a level without a display text of its own would lose its markup
    if (bs.strip_keys)
        for (int f = 0; f <= w.level; f++)
            if (w.b[LEVELS + f] == arg && has_markup(r.key[f], r.key_len[f])) return nullptr;
    r.encap = reinterpret_cast<const char*>(w.b[ENCAP_FIELD]);
    r.encap_len = static_cast<size_t>(w.e[ENCAP_FIELD] - w.b[ENCAP_FIELD]);
    r.page_text = reinterpret_cast<const char*>(pg);
    r.page_len = static_cast<size_t>(pe - pg);
    r.page_num = c.num;
    if (digits) {
        c.num[0] = value + sp.page_offset[arabic];
        r.page_cnt = 1;
        r.page_type = arabic;
    } else if (long_digits) {
        too_big = pg;
        return nl + 1;
    } else {
        char text[PAGE_ARG_MAX];
        memcpy(text, pg, r.page_len);
        text[r.page_len] = '\0';
        r.page_cnt = 0;
        in.errors_held = true;
        int ok = parse_page(text, c.num, r.page_cnt, r.page_type);
        in.errors_held = false;
        if (!ok) return nullptr;
    }
    return nl + 1;
}

// The requests are cut this many lines ahead of their records, so that the slots of their
// levels, pairs and pages, and then the texts the slots name, come from memory while other
// requests are read.
constexpr int AHEAD = 64;

// The rows of the compares, made again with the classes for each file from the parameters
// alone, like fast_class.
struct compare_rows {
    part_vectors parts;
    mask_vectors masks;
};
compare_rows rows;

// The rows of the compares, from the parameters: the bytes with a part, then for the masks the
// bytes that stop the shortcut (NUL, line feed, quote, and the compressed tab and the German
// double quote when they have a part), repeated up to STOPS_MAX, and one byte for each other
// part in the order of part_masks, the compressed space first.
void make_rows() {
    part_vectors& pv = rows.parts;
    mask_vectors& mv = rows.masks;
    pv.n = in.fast_part_count <= FEW_PARTS ? FEW_PARTS : PART_BYTES;
    for (int k = 0; k < PART_BYTES; k++) memset(pv.v[k], in.fast_parts[k], sizeof pv.v[k]);
    int n = 0;
    for (int k = 0; k < in.fast_part_count; k++)
        if (in.fast_class[in.fast_parts[k]] == F_STOP && n < STOPS_MAX)
            memset(mv.stop[n++], in.fast_parts[k], sizeof mv.stop[0]);
    mv.stops = n;
    for (; n < STOPS_MAX; n++) memcpy(mv.stop[n], mv.stop[0], sizeof mv.stop[0]);
    mv.space = bs.compress_blanks;
    const unsigned char one[7] = {' ', sp.idx_escape, sp.idx_aopen, sp.idx_aclose,
                                  sp.idx_level, sp.idx_actual, sp.idx_encap};
    for (int k = 0; k < 7; k++) memset(mv.one[k], one[k], sizeof mv.one[k]);
}

// The requests cut_line took whole from the batch's requests from on, to before to, appended
// with their counts: their lines follow in.idx_lc.
void append_taken(request_ahead* batch, int from, int to) {
    int n = to - from;
    if (n <= 0) return;
    append_batch(batch + from, n);
    in.idx_tc += n;
    in.idx_lc += n;
    for (int i = 0; i < n; i++) progress_tick(ENTRIES_PER_DOT);
}

// Takes the run of requests from p, the first byte of a line, that cut_line takes, one line
// after the other, and appends their entries in order, each rejected one's message in its
// place among them. Gives false, with nothing read, when the line at p is not such a request;
// else the input stands at the first line not taken.
template <class Way>
bool take_run(const unsigned char* p) {
    request_ahead batch[AHEAD];
    // the requests rejected for their pages: how many taken whole come before each, its page
    struct rejected {
        int after;
        const unsigned char* page;
        size_t len;
    } rejects[AHEAD];
    int n = 0, lines = 0, nr = 0;
    const unsigned char* next;
    const unsigned char* too_big = nullptr;
    // the request before, whose page the next one may have; none after a rejected one, since
    // the requests after it are appended apart, the first with its page found
    const request_ahead* before = nullptr;
    while (lines < AHEAD &&
           (next = cut_line<Way>(p, batch[n], rows.parts, rows.masks, too_big)) != nullptr) {
        lines++;
        p = next;
        if (too_big) {
            rejects[nr++] = {n, too_big, batch[n].r.page_len};
            too_big = nullptr;
            before = nullptr;
            continue;
        }
        hash_ahead<true>(batch[n], before);
        before = &batch[n];
        n++;
    }
    if (lines == 0) return false;
    in.request_index = 0;
    int from = 0;
    for (int k = 0; k < nr; k++) {
        append_taken(batch, from, rejects[k].after);
        from = rejects[k].after;
        in.idx_tc++;
        in.idx_lc++;
        arabic_too_big(reinterpret_cast<const char*>(rejects[k].page), rejects[k].len);
    }
    append_taken(batch, from, n);
    in.fast_count += static_cast<size_t>(lines);
    in.in_pos = p;
    return true;
}

}  // namespace

bool take_requests(const unsigned char* p) {
    switch (bs.path) {
#ifdef INDEXER_X86_KERNELS
    case PATH_AVX512: return take_run<avx512_way>(p);
    case PATH_AVX2: return take_run<avx2_way>(p);
    case PATH_SSE2: return take_run<sse2_way>(p);
#endif
    default: return take_run<portable_way>(p);
    }
}
