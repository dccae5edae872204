// The raw index file scanner: the line machine, the two argument readers and the per-file
// and run totals.
#include <cstdarg>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "base/base.h"
#include "base/chars.h"
#include "input_internal.h"
#include "style/style.h"

input_state in;

// Where the processor has the wide compares, a first argument is cut from masks of the 64 bytes
// from its start, one bit a byte for each part, made at once rather than found one byte with a
// part after the other.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FAST_MASKS 1
#else
#define FAST_MASKS 0
#endif

// The input is read in large blocks; the scanner takes its bytes one at a time from the block,
// so reading costs no call per byte, and only the current block is ever held.
namespace {
constexpr int END = -1;

void reset_reader() {
    in.in_pos = in.in_end = in.in_block;
    in.in_done = false;
    in.cr_held = false;
}

// A carriage return just before a line feed belongs to the line end (a file written on
// Windows, or checked out with its line ends converted): it is taken out of the block here, so
// that no reader sees it and a file with such line ends reads as its twin with line feeds. A
// lone carriage return stays in the block, an ordinary byte.
size_t drop_cr_before_lf(unsigned char* b, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(memchr(b, '\r', n));
    if (!p) return n;
    const unsigned char* end = b + n;
    unsigned char* out = p;
    for (; p < end; p++)
        if (*p != '\r' || p + 1 == end || p[1] != '\n') *out++ = *p;
    return static_cast<size_t>(out - b);
}

int refill() {
    if (in.in_done || !in.idx_fp) return END;
    size_t got = 0;
    for (;;) {
        // A carriage return that ended the last block waits for the first byte of this one.
        size_t held = in.cr_held ? 1 : 0;
        in.in_block[0] = '\r';
        size_t read = fread(in.in_block + held, 1, IN_BLOCK - held, in.idx_fp);
        got = held + read;
        in.cr_held = false;
        if (read == 0) {
            // the stream has ended: a held carriage return was a lone one
            in.in_done = true;
            break;
        }
        got = drop_cr_before_lf(in.in_block, got);
        if (in.in_block[got - 1] == '\r') {
            in.cr_held = true;
            got--;
        }
        if (got > 0) break;
    }
    in.in_pos = in.in_block;
    in.in_end = in.in_block + got;
    in.in_block[got] = '\n';
    if (got == 0) return END;
    return *in.in_pos++;
}

inline int next_char() { return in.in_pos < in.in_end ? *in.in_pos++ : refill(); }

void set_key_plain() {
    for (bool& p : in.key_plain) p = true;
    // blanks have a rule only when they are compressed
    const unsigned char blanks[] = {' ', '\t'};
    for (unsigned char c : blanks) in.key_plain[c] = !bs.compress_blanks;
    const unsigned char stops[] = {sp.idx_quote, sp.idx_escape, sp.idx_aopen, sp.idx_aclose, '\n'};
    for (unsigned char c : stops) in.key_plain[c] = false;
}

// The next character of the first argument, after copying the plain ones before it straight
// from the block. The run is found on a local pointer: a store into key_arg could be a store
// into in_pos as far as the compiler knows, which would cost a load and a store a byte.
inline int next_key_char(int& len) {
    const unsigned char* p = in.in_pos;
    // an argument of quotes and escapes has no runs: no call for an empty one
    if (p < in.in_end && in.key_plain[*p] && len < ARG_MAX - 1) {
        size_t room = static_cast<size_t>(ARG_MAX - 1 - len);
        const unsigned char* stop = static_cast<size_t>(in.in_end - p) < room ? in.in_end : p + room;
        const unsigned char* q = p + 1;
        while (q < stop && in.key_plain[*q]) q++;
        memcpy(in.key_arg + len, p, q - p);
        len += static_cast<int>(q - p);
        in.in_pos = q;
    }
    return next_char();
}

// The parts a byte can play in a first argument that the shortcut reads.
enum : unsigned char {
    F_PLAIN, F_STOP, F_ESCAPE, F_OPEN, F_CLOSE, F_LEVEL, F_ACTUAL, F_ENCAP, F_SPACE
};

// The shortcut runs only where the parameters leave every byte one part: the characters
// with a rule apart from each other and from the blanks, the line end and the NUL, and a
// keyword that the general reading would compare as it stands in the input.
void set_fast_class() {
    const unsigned char ruled[] = {sp.idx_aopen, sp.idx_aclose, sp.idx_quote, sp.idx_escape,
                                     sp.idx_level, sp.idx_actual, sp.idx_encap};
    bool seen[256] = {};
    for (unsigned char c : {' ', '\t', '\n', '\0'}) seen[c] = true;
    in.fast_ok = bs.path != PATH_GENERAL;
#if FAST_MASKS
    in.fast_masks = bs.path == PATH_AVX512 ? 2 : bs.path == PATH_AVX2 ? 1 : 0;
#else
    in.fast_masks = 0;
#endif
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
}

// The markup that --strip-markup takes out of a key begins at one of these. A test of each
// byte rather than a search of the set for it: every byte of every key is looked at.
inline bool has_markup(const char* s, size_t n) {
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c == '\\' || c == '{' || c == '}' || c == '$' || c == '~') return true;
    }
    return false;
}

// The parts of the usual parameters: the seven characters with a rule, the line end and the NUL.
constexpr int FEW_PARTS = 9;
// The stopping bytes of the usual parameters (the line end, the NUL and the quote), which the
// masks compare by themselves when there are no more.
constexpr int FEW_STOPS = 3;

#ifdef __SSE2__
// The first N bytes with a part in a first argument, sixteen copies of each, to find the next
// such byte sixteen bytes at a time.
template <int N>
struct part_bytes {
    __m128i v[N];
    part_bytes() {
        for (int k = 0; k < N; k++) v[k] = _mm_set1_epi8(static_cast<char>(in.fast_parts[k]));
    }
};

// The first byte from q on with a part (the line feed after the block stops the search; the
// block has room past it for the last sixteen bytes looked at).
template <int N>
inline const unsigned char* next_part(const unsigned char* q, const part_bytes<N>& sb) {
    for (;; q += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i m = _mm_cmpeq_epi8(x, sb.v[0]);
        for (int k = 1; k < N; k++) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, sb.v[k]));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (bits) return q + __builtin_ctz(bits);
    }
}

// The number of decimal digits from p on, up to sixteen.
inline int digits_at(const unsigned char* p) {
    __m128i x = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    __m128i over = _mm_subs_epu8(x, _mm_set1_epi8(9));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())));
    return __builtin_ctz(~digit | 0x10000u);
}
#else
template <int N>
struct part_bytes {};

template <int N>
inline const unsigned char* next_part(const unsigned char* q, const part_bytes<N>&) {
    const unsigned char* cls = in.fast_class;
    // eight bytes at a time while none of them has a part (the block has room past its end)
    while (!(cls[q[0]] | cls[q[1]] | cls[q[2]] | cls[q[3]] | cls[q[4]] | cls[q[5]] | cls[q[6]] |
             cls[q[7]]))
        q += 8;
    while (cls[*q] == F_PLAIN) q++;
    return q;
}

inline int digits_at(const unsigned char* p) {
    int n = 0;
    while (n < 16 && is_digit(p[n])) n++;
    return n;
}
#endif

// The shortcut without the masks: the loop over the bytes with a part cuts every argument.
struct no_masks {
    static constexpr bool width = false;
};

#if FAST_MASKS
// Bit i of each mask for byte i of the 64 looked at: the bytes that stop the shortcut, the
// compressed spaces, and the bytes of each part with a rule in a first argument.
struct part_masks {
    uint64_t stop, space, escape, open, close, level, actual, encap;
};

// The bytes of each part, from the parameters: those that stop the shortcut (NUL, line feed,
// quote, and the compressed tab and the German double quote when they have a part) repeated
// to five, then one byte for each other part in the order of part_masks, the compressed space
// first (with none, a stopping byte again).
struct part_list {
    unsigned char stop[STOPS_MAX], one[7];
    part_list() {
        int n = 0;
        stop[0] = '\n';
        for (int k = 0; k < in.fast_part_count; k++)
            if (in.fast_class[in.fast_parts[k]] == F_STOP && n < STOPS_MAX) stop[n++] = in.fast_parts[k];
        while (n < STOPS_MAX) stop[n++] = stop[0];
        const unsigned char parts[7] = {bs.compress_blanks ? uint8_t(' ') : stop[0],
                                        sp.idx_escape, sp.idx_aopen,  sp.idx_aclose,
                                        sp.idx_level,  sp.idx_actual, sp.idx_encap};
        memcpy(one, parts, sizeof one);
    }
};

// The masks of the stopping bytes and of each other part, in the order of part_list.
inline part_masks masks_of(uint64_t stop, const uint64_t* one) {
    return part_masks{stop, one[0], one[1], one[2], one[3], one[4], one[5], one[6]};
}

// The masks by 64-byte compares (AVX-512). STOPS of the stopping bytes are compared: three
// with the usual parameters, which give no more, and then no compressed space.
template <int STOPS>
struct masks_512 {
    static constexpr bool width = true;
    __m512i stop[STOPS], one[7];
    __attribute__((target("avx512f,avx512bw"))) masks_512() {
        part_list l;
        for (int k = 0; k < STOPS; k++) stop[k] = _mm512_set1_epi8(static_cast<char>(l.stop[k]));
        for (int k = 0; k < 7; k++) one[k] = _mm512_set1_epi8(static_cast<char>(l.one[k]));
    }
    __attribute__((target("avx512f,avx512bw"))) part_masks masks(const unsigned char* p) const {
        __m512i x = _mm512_loadu_si512(p);
        uint64_t stops = 0, bits[7];
        for (int k = 0; k < STOPS; k++) stops |= _mm512_cmpeq_epi8_mask(x, stop[k]);
        for (int k = STOPS > 3 ? 0 : 1; k < 7; k++) bits[k] = _mm512_cmpeq_epi8_mask(x, one[k]);
        if (STOPS <= 3) bits[0] = 0;
        return masks_of(stops, bits);
    }
};

// The same masks by two 32-byte compares each (AVX2).
template <int STOPS>
struct masks_256 {
    static constexpr bool width = true;
    __m256i stop[STOPS], one[7];
    __attribute__((target("avx2"))) masks_256() {
        part_list l;
        for (int k = 0; k < STOPS; k++) stop[k] = _mm256_set1_epi8(static_cast<char>(l.stop[k]));
        for (int k = 0; k < 7; k++) one[k] = _mm256_set1_epi8(static_cast<char>(l.one[k]));
    }
    __attribute__((target("avx2"))) static uint64_t bits_of(__m256i lo, __m256i hi) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
               uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
    }
    __attribute__((target("avx2"))) part_masks masks(const unsigned char* p) const {
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        __m256i slo = _mm256_cmpeq_epi8(lo, stop[0]), shi = _mm256_cmpeq_epi8(hi, stop[0]);
        for (int k = 1; k < STOPS; k++) {
            slo = _mm256_or_si256(slo, _mm256_cmpeq_epi8(lo, stop[k]));
            shi = _mm256_or_si256(shi, _mm256_cmpeq_epi8(hi, stop[k]));
        }
        uint64_t bits[7];
        for (int k = STOPS > 3 ? 0 : 1; k < 7; k++)
            bits[k] = bits_of(_mm256_cmpeq_epi8(lo, one[k]), _mm256_cmpeq_epi8(hi, one[k]));
        if (STOPS <= 3) bits[0] = 0;
        return masks_of(bits_of(slo, shi), bits);
    }
};
#endif

// The first argument from arg on, cut by the loop over its bytes with a part: gives its closing
// delimiter with the fields' bounds in b and e (key l at l, display text l at 3 + l, the
// encapsulator at 6) and the last level in level, or null for an argument the shortcut leaves.
template <int N>
const unsigned char* cut_first_arg(const unsigned char* arg, const part_bytes<N>& sb,
                                   const unsigned char** b, const unsigned char** e, int& level) {
    const unsigned char* q = arg;
    int field = 0, depth = 0;
    level = 0;
    const unsigned char* cls = in.fast_class;
    for (;; q++) {
        q = next_part(q, sb);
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
            if (q == b[field] || (before != F_PLAIN && before != F_OPEN && before != F_CLOSE) ||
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
            if (field == 2 || field == 5 || field == 6) return nullptr;
            e[field] = q;
            field = ++level;
            b[field] = q + 1;
            continue;
        case F_ACTUAL:
            if (field >= 3) return nullptr;
            e[field] = q;
            field = 3 + level;
            b[field] = q + 1;
            continue;
        case F_ENCAP:
            if (field == 6) return nullptr;
            e[field] = q;
            field = 6;
            b[field] = q + 1;
            continue;
        default:
            return nullptr;
        }
        break;
    }
    e[field] = q;
    if (q - arg > ARG_MAX - 1) return nullptr;
    for (int l = 0; l <= level; l++)
        if (e[l] == b[l]) return nullptr;
    return q;
}

#if FAST_MASKS
// The first argument from arg on, cut from the masks of the 64 bytes there without a step per
// byte with a part: the same bounds as cut_first_arg gives, or null, when the argument ends
// within them and holds only braces, escapes before plain bytes or braces, the three field
// characters in an order the shortcut takes, and spaces it takes; anything else is left to
// cut_first_arg, which takes it or not.
inline const unsigned char* cut_by_masks(const unsigned char* arg, const part_masks& m,
                                         const unsigned char** b, const unsigned char** e,
                                         int& level) {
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
        if (__builtin_popcountll(open & below) == __builtin_popcountll(close & below)) break;
    }
    uint64_t fields = m.level | m.actual | m.encap;
    uint64_t odd = m.stop | (escaped & (m.escape | m.space | m.stop | fields));
    // a space needs a byte before it in its field that is no blank, escape or field end, and
    // after it one that is no blank or field end, nor the closing brace
    if (m.space)
        odd |= m.space & ((m.escape | m.space | m.stop | fields) << 1 | 1 |
                          (m.space | m.stop | fields | m.close) >> 1);
    if (odd & below) return nullptr;

    // at most two level characters, each display text after the key of its level, and at most
    // one encapsulator, after everything else
    uint64_t lv = m.level & below, ac = m.actual & below, en = m.encap & below;
    // (a bit past the others stands for "none": the end, or the encapsulator's start)
    int enc = __builtin_ctzll(en | (below + 1));
    uint64_t lv2 = lv & (lv - 1);
    if ((en & (en - 1)) || ((lv | ac) >> enc) || (lv2 & (lv2 - 1))) return nullptr;
    level = __builtin_popcountll(lv);
    uint64_t none = uint64_t(1) << enc;
    int bound[4] = {-1, __builtin_ctzll(lv | none), __builtin_ctzll(lv2 | none), enc};
    for (int f = 0; f <= level; f++) {
        int from = bound[f] + 1, to = bound[f + 1];
        uint64_t a = ac & ((uint64_t(1) << to) - 1) & ~((uint64_t(1) << from) - 1);
        if (a & (a - 1)) return nullptr;
        b[f] = arg + from;
        e[f] = arg + to;
        if (a) {
            int at = __builtin_ctzll(a);
            e[f] = arg + at;
            b[3 + f] = arg + at + 1;
            e[3 + f] = arg + to;
        }
        if (e[f] == b[f]) return nullptr;
    }
    if (en) {
        b[6] = arg + enc + 1;
        e[6] = arg + end;
    }
    return arg + end;
}
#endif

// A whole request from p, the first byte of its line, to its line end within the block, that
// no rule beyond the plain ones touches: its keyword, first argument, second argument and line
// end are cut in place, into what the general reading would append. Gives the byte after the
// line end, or null for any other line, which is left to the general reading. The masks W
// cut most first arguments; the loop over their bytes with a part takes the others.
template <int N, class W>
const unsigned char* cut_line(const unsigned char* p, request_ahead& c, const part_bytes<N>& sb,
                              const W& wide) {
    const size_t kw = sp.idx_keyword.size();
    if (static_cast<size_t>(in.in_end - p) <= kw || !same_bytes(p, sp.idx_keyword.data(), kw) ||
        p[kw] != sp.idx_aopen)
        return nullptr;
    const unsigned char* const arg = p + kw + 1;
    const unsigned char* b[7] = {arg, arg, arg, arg, arg, arg, arg};
    const unsigned char* e[7] = {arg, arg, arg, arg, arg, arg, arg};
    int level = 0;
    const unsigned char* q = nullptr;
#if FAST_MASKS
    // the masks look at 64 bytes, all of them read from the input
    if constexpr (W::width)
        if (in.in_end - arg >= 63) q = cut_by_masks(arg, wide.masks(arg), b, e, level);
#endif
    (void)wide;
    if (!q) {
        for (int f = 0; f < 7; f++) b[f] = e[f] = arg;
        q = cut_first_arg(arg, sb, b, e, level);
        if (!q) return nullptr;
    }

    // the second argument, closed before the line end, and the line end after blanks; most
    // often up to five digits, which make one arabic field
    if (q[1] != sp.idx_aopen) return nullptr;
    const unsigned char* pg = q + 2;
    const unsigned char* pe = pg;
    int32_t value = 0;
    int nd = digits_at(pg);
    bool digits = nd > 0 && nd <= 5 && pg[nd] == sp.idx_aclose && in.fast_digits;
    if (digits) {
        // the digits as one word, first digit lowest and zeros before it up to eight digits,
        // joined in pairs, then fours, then eights (the bytes after them are shifted out)
        uint64_t w = (load_first_low(pg) - 0x3030303030303030u) << (8 * (8 - nd));
        w = (w * 10 + (w >> 8)) & 0x00ff00ff00ff00ffu;
        w = (w * 100 + (w >> 16)) & 0x0000ffff0000ffffu;
        value = static_cast<int32_t>((w * 10000 + (w >> 32)) & 0xffffffffu);
        pe = pg + nd;
    }
    if (!digits) {
        while (pe - pg < PAGE_ARG_MAX && *pe && *pe != sp.idx_aclose && *pe != '\n' &&
               !is_blank(*pe))
            pe++;
        if (pe == pg || pe - pg > PAGE_ARG_MAX - 1 || *pe != sp.idx_aclose) return nullptr;
    }
    const unsigned char* nl = pe + 1;
    while (is_blank(*nl)) nl++;
    if (*nl != '\n' || nl == in.in_end) return nullptr;

    request_view& r = c.r;
    for (int f = 0; f < 3; f++) {
        r.key[f] = reinterpret_cast<const char*>(b[f]);
        r.key_len[f] = static_cast<size_t>(e[f] - b[f]);  // 0 past the last level
        r.actual[f] = reinterpret_cast<const char*>(b[3 + f]);
        r.actual_len[f] = static_cast<size_t>(e[3 + f] - b[3 + f]);
    }
    // a level without a display text of its own would lose its markup
    if (bs.strip_keys)
        for (int f = 0; f <= level; f++)
            if (b[3 + f] == arg && has_markup(r.key[f], r.key_len[f])) return nullptr;
    r.encap = reinterpret_cast<const char*>(b[6]);
    r.encap_len = static_cast<size_t>(e[6] - b[6]);
    r.page_text = reinterpret_cast<const char*>(pg);
    r.page_len = static_cast<size_t>(pe - pg);
    r.page_num = c.num;
    if (digits) {
        c.num[0] = value + sp.page_offset[arabic];
        r.page_cnt = 1;
        r.page_type = arabic;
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

// Takes the run of requests from p, the first byte of a line, that cut_line takes, one line
// after the other, and appends their entries in order. Gives false, with nothing read, when
// the line at p is not such a request; else the input stands at the first line not taken.
// The bytes with a part are looked for among the first N of fast_parts, and the arguments cut
// with the masks W where they can.
template <int N, class W>
inline bool take_run(const unsigned char* p) {
    request_ahead batch[AHEAD];
    int n = 0;
    const unsigned char* next;
    part_bytes<N> sb;
    W wide;
    while (n < AHEAD && (next = cut_line(p, batch[n], sb, wide)) != nullptr) {
        hash_ahead<true>(batch[n], n ? &batch[n - 1] : nullptr);
        n++;
        p = next;
    }
    if (n == 0) return false;
    in.request_index = 0;
    append_batch(batch, n);
    in.idx_tc += n;
    in.idx_lc += n;
    for (int i = 0; i < n; i++) progress_tick(1000);
    in.fast_count += static_cast<size_t>(n);
    in.in_pos = p;
    return true;
}

// The runs for each width of compares and each count of bytes with a part, each made whole for
// its instructions.
__attribute__((flatten)) bool take_plain(const unsigned char* p) {
    return in.fast_part_count <= FEW_PARTS ? take_run<FEW_PARTS, no_masks>(p)
                                           : take_run<PART_BYTES, no_masks>(p);
}

#if FAST_MASKS
__attribute__((target("avx2,popcnt,bmi"), flatten)) bool take_avx2(const unsigned char* p) {
    if (in.fast_stop_count > FEW_STOPS) return take_run<PART_BYTES, masks_256<STOPS_MAX>>(p);
    return in.fast_part_count <= FEW_PARTS ? take_run<FEW_PARTS, masks_256<FEW_STOPS>>(p)
                                           : take_run<PART_BYTES, masks_256<FEW_STOPS>>(p);
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi"), flatten)) bool take_avx512(
    const unsigned char* p) {
    if (in.fast_stop_count > FEW_STOPS) return take_run<PART_BYTES, masks_512<STOPS_MAX>>(p);
    return in.fast_part_count <= FEW_PARTS ? take_run<FEW_PARTS, masks_512<FEW_STOPS>>(p)
                                           : take_run<PART_BYTES, masks_512<FEW_STOPS>>(p);
}
#endif

bool take_requests(const unsigned char* p) {
#if FAST_MASKS
    if (in.fast_masks == 2) return take_avx512(p);
    if (in.fast_masks == 1) return take_avx2(p);
#endif
    return take_plain(p);
}

// Takes the characters that can only lengthen a keyword straight from the block: no blank
// (skipped), line end, argument opening, and no more than the keyword's room.
inline void take_keyword_run(char* keyword, int& kw_len) {
    const unsigned char* p = in.in_pos;
    const unsigned char* q = p;
    size_t room = static_cast<size_t>(ARG_MAX - kw_len);
    const unsigned char* stop = static_cast<size_t>(in.in_end - p) < room ? in.in_end : p + room;
    while (q < stop && *q != sp.idx_aopen && *q != '\n' && !is_blank(*q)) q++;
    if (q == p) return;
    memcpy(keyword + kw_len, p, q - p);
    kw_len += static_cast<int>(q - p);
    in.in_pos = q;
}
}  // namespace

// Whether the keyword read so far is idx_keyword, '[' and a name not yet closed by a ']'.
static bool in_index_name(const char* keyword, int kw_len) {
    const size_t k = sp.idx_keyword.size();
    return static_cast<size_t>(kw_len) > k && keyword[k] == '[' && keyword[kw_len - 1] != ']' &&
           memcmp(keyword, sp.idx_keyword.data(), k) == 0;
}

void discard_line() {
    for (;;) {
        if (in.in_pos == in.in_end) {
            int c = refill();
            if (c == END || c == '\n') return;
        }
        const void* nl = memchr(in.in_pos, '\n', in.in_end - in.in_pos);
        if (nl) {
            in.in_pos = static_cast<const unsigned char*>(nl) + 1;
            return;
        }
        in.in_pos = in.in_end;
    }
}

// The end of a line rejected at character c: the rest of the line is dropped, unless c was
// the line end itself or the input has ended, and the line is counted.
static void drop_line(int c) {
    if (c != '\n' && c != END) discard_line();
    in.idx_lc++;
}

int read_key_arg() {
    int c = next_char();
    if (bs.compress_blanks)
        while (is_blank(c)) c = next_char();
    int len = 0, depth = 0;
    for (;; c = next_key_char(len)) {
        if (c == END) break;
        if (c == sp.idx_quote || c == sp.idx_escape) {
            // the quoted character, even a delimiter or a line end, belongs to the argument
            if (len == ARG_MAX - 1) break;
            in.key_arg[len++] = static_cast<char>(c);
            c = next_char();
            if (c == END) break;
        } else if (c == sp.idx_aopen) {
            depth++;
        } else if (c == sp.idx_aclose) {
            if (depth == 0) {
                if (bs.compress_blanks && len > 0 && in.key_arg[len - 1] == ' ') len--;
                in.key_arg[len] = '\0';
                return 1;
            }
            depth--;
        } else if (is_blank(c)) {
            if (bs.compress_blanks) {
                if (len == 0 || is_blank(static_cast<unsigned char>(in.key_arg[len - 1]))) continue;
                c = ' ';
            }
        } else if (c == '\n') {
            in.idx_lc++;
            idx_error("Incomplete first argument (premature LFD).\n");
            return 0;
        }
        if (len == ARG_MAX - 1) break;
        in.key_arg[len++] = static_cast<char>(c);
    }
    in.key_arg[len] = '\0';
    drop_line(c);
    idx_error("First argument too long (max %d).\n", ARG_MAX);
    return 0;
}

// The common second argument, a page number closed on the same block of input without a blank
// inside it, taken straight from the block; anything else leaves the input as it was for the
// general reading below.
static bool take_page_arg() {
    const unsigned char* p = in.in_pos;
    while (p < in.in_end && is_blank(*p)) p++;
    const unsigned char* start = p;
    const unsigned char* stop = in.in_end - p > PAGE_ARG_MAX - 1 ? p + PAGE_ARG_MAX - 1 : in.in_end;
    while (p < stop && *p != sp.idx_aclose && !is_blank(*p) && *p != '\n') p++;
    if (p == in.in_end || *p != sp.idx_aclose) return false;
    memcpy(in.page_arg, start, p - start);
    in.page_arg[p - start] = '\0';
    in.in_pos = p + 1;
    return true;
}

int read_page_arg() {
    if (take_page_arg()) return 1;
    int c = next_char();
    while (is_blank(c)) c = next_char();
    int len = 0;
    bool blank_seen = false;
    for (;; c = next_char()) {
        if (c == sp.idx_aclose) {
            in.page_arg[len] = '\0';
            return 1;
        }
        if (is_blank(c)) {
            blank_seen = true;
            continue;
        }
        if (c == '\n') {
            in.idx_lc++;
            idx_error("Incomplete second argument (premature LFD).\n");
            return 0;
        }
        if (blank_seen) {
            in.page_arg[len] = '\0';
            drop_line(c);
            idx_error("Illegal space within numerals in second argument.\n");
            return 0;
        }
        if (c == END || len == PAGE_ARG_MAX - 1) break;
        in.page_arg[len++] = static_cast<char>(c);
    }
    in.page_arg[len] = '\0';
    drop_line(c);
    idx_error("Second argument too long (max %d).\n", PAGE_ARG_MAX);
    return 0;
}

int add_entry() {
    in.draft.clear();
    if (!parse_key(in.draft)) return 0;
    memcpy(in.draft.page_text, in.page_arg, PAGE_ARG_MAX);
    if (!parse_page(in.page_arg, in.draft.page_num, in.draft.page_cnt, in.draft.page_type)) return 0;
    append_entry(in.draft);
    return 1;
}

namespace {
enum scan_state { LINE_START, KEYWORD, AFTER_KEY, AFTER_PAGE };

// One accepted entry: a dot for the 1st, 1001st, 2001st, ... of the file.
inline void progress_step() { progress_tick(1000); }
}  // namespace

void scan_idx() {
    progress("Scanning input file %s...", in.idx_fn.c_str());
    bs.idx_dc = in.idx_ec = in.idx_tc = in.idx_lc = 0;
    scan_lines();
}

void scan_lines() {
    reset_reader();
    set_key_plain();
    set_fast_class();

    char keyword[ARG_MAX + 1];
    int kw_len = 0;
    scan_state state = LINE_START;
    for (;;) {
        int c = next_char();
        if (is_blank(c)) {
            // Blanks are dropped from a keyword, but one within the name of an index stays,
            // which makes it a bad name, shown as written: without it [a b] would be the index ab.
            if (state == KEYWORD && bs.split_indexes && kw_len < ARG_MAX && in_index_name(keyword, kw_len))
                keyword[kw_len++] = static_cast<char>(c);
            continue;
        }
        if (c == END) {
            if (state == KEYWORD || state == AFTER_KEY) {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
            } else if (state == AFTER_PAGE) {
                in.idx_lc++;
                if (add_entry()) progress_step();
            }
            break;
        }
        switch (state) {
        case LINE_START:
            if (c == '\n') {
                in.idx_lc++;
                break;
            }
            if (in.fast_ok && take_requests(in.in_pos - 1)) break;
            in.idx_tc++;
            keyword[0] = static_cast<char>(c);
            kw_len = 1;
            take_keyword_run(keyword, kw_len);
            state = KEYWORD;
            break;
        // In the keyword and after the first argument a line feed ends the line before it is
        // compared with a delimiter, even when a style makes it one.
        case KEYWORD:
            if (c == '\n') {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
                state = LINE_START;
            } else if (c == sp.idx_aopen) {
                keyword[kw_len] = '\0';
                state = LINE_START;
                int named = 0;
                if (static_cast<size_t>(kw_len) == sp.idx_keyword.size() &&
                    memcmp(keyword, sp.idx_keyword.data(), kw_len) == 0) {
                    in.request_index = 0;
                    if (read_key_arg()) state = AFTER_KEY;
                } else if (bs.split_indexes && (named = named_keyword(keyword, kw_len)) != 0) {
                    if (named > 0 && read_key_arg()) state = AFTER_KEY;
                    if (named < 0) {
                        drop_line(c);
                        idx_error("Illegal index name in keyword %s.\n", keyword);
                    }
                } else {
                    drop_line(c);
                    idx_error("Unknown index keyword %s.\n", keyword);
                }
            } else if (kw_len < ARG_MAX) {
                keyword[kw_len++] = static_cast<char>(c);
                take_keyword_run(keyword, kw_len);
            } else {
                keyword[kw_len] = '\0';
                drop_line(c);
                idx_error("Index keyword %s too long (max %d).\n", keyword, ARG_MAX);
                state = LINE_START;
            }
            break;
        case AFTER_KEY:
            if (c == '\n') {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
                state = LINE_START;
            } else if (c == sp.idx_aopen) {
                state = read_page_arg() ? AFTER_PAGE : LINE_START;
            } else {
                drop_line(c);
                idx_error("No opening delimiter for second argument (illegal character `%c').\n",
                          c);
                state = LINE_START;
            }
            break;
        case AFTER_PAGE:
            if (c == '\n') {
                in.idx_lc++;
                if (add_entry()) progress_step();
            } else {
                drop_line(c);
                idx_error("No closing delimiter for second argument (illegal character `%c').\n",
                          c);
            }
            state = LINE_START;
            break;
        }
    }

    // A read that failed ended the scan as if the file had ended: the entries would be a part
    // of the file's, and the run would report success.
    if (in.idx_fp && ferror(in.idx_fp)) fatal("Can't read input file %s.\n", in.idx_fn.c_str());
    bs.idx_tt += in.idx_tc;
    bs.idx_et += in.idx_ec;
    progress("done (%lld %s, %lld %s).\n", in.idx_tc - in.idx_ec, "entries accepted", in.idx_ec,
             "rejected");
    reset_reader();
}

void reset_input() {
    big_free(in.idx_key);
    in = input_state();
}
