// Raw index generator for the benchmark and the pathological suite: a book's index of N
// requests drawn from a seeded vocabulary, and the hostile inputs.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

static const char usage_text[] =
    "Usage: gen_idx [MODE] N SEED\n"
    "  (no mode)    a book's index of N requests\n"
    "  utf8         a book's index of N requests in UTF-8: accented Latin and Han keys among\n"
    "               the plain ones\n"
    "  long-pages   a book's index of N requests, 19% of them on pages of six or seven\n"
    "               digits, which are rejected\n"
    "  two-keys     N requests on page 1 alternating between the keys alpha and beta\n"
    "  short-keys   N requests of distinct keys of 6 to 14 random small letters on random\n"
    "               pages 1 to 9999\n"
    "  same         N identical requests\n"
    "  range-ops    N requests on one page of one key, range operators among plain and\n"
    "               encapsulated ones\n"
    "  open-ranges  N requests of a book's keys that open ranges and never close them\n"
    "  long-line    one line of N bytes without a line end\n"
    "  quotes       N requests whose keys are runs of quote and escape characters\n"
    "  random       N random bytes, NUL included\n"
    "  random-keys  N requests of distinct keys of 32 random small letters\n"
    "  colliding-keys\n"
    "               N requests of distinct keys of that shape whose level hashes agree in\n"
    "               their low 22 bits\n";

// --- Random numbers ---------------------------------------------------------------------
// Our own generator and draws: a seed must give the same file with every compiler and
// library, which the standard distributions do not promise. For the same reason no
// expression makes two draws: the order in which its operands are evaluated is unspecified.

static uint64_t rng_state;

static uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

static uint64_t next_u64() { return mix64(rng_state += 0x9e3779b97f4a7c15ULL); }

static uint64_t below(uint64_t n) { return next_u64() % n; }

static double unit() { return (double)(next_u64() >> 11) * (1.0 / 9007199254740992.0); }

static bool chance(double p) { return unit() < p; }

// Cumulative weights 1/(rank + q): the few common terms of a real index take a large share
// of its requests, and q keeps the very first ones from taking nearly all of it.
static std::vector<double> zipf_table(size_t n, double q) {
    std::vector<double> cdf(n);
    double sum = 0;
    for (size_t r = 0; r < n; r++) cdf[r] = sum += 1.0 / ((double)r + q);
    return cdf;
}

static size_t zipf_draw(const std::vector<double>& cdf) {
    size_t r = std::upper_bound(cdf.begin(), cdf.end(), unit() * cdf.back()) - cdf.begin();
    return std::min(r, cdf.size() - 1);
}

// --- Output -------------------------------------------------------------------------------

static std::string out;

static void flush_out() {
    if (!out.empty() && fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
        fprintf(stderr, "gen_idx: write error: %s\n", strerror(errno));
        exit(1);
    }
    out.clear();
}

// The share of a book's requests whose page is too long to be accepted, in place of the
// book's own page.
static double long_page_share = 0;

static void put_request(const std::string& key, std::string page) {
    if (long_page_share > 0 && chance(long_page_share))
        page = std::to_string(100000 + below(9900000));
    // Keys are built short; a key past the scanner's limit would be a fault here, not a test.
    if (key.size() > 1023 || page.size() > 15) {
        fprintf(stderr, "gen_idx: generated an overlong request: %s\n", key.c_str());
        exit(1);
    }
    out += "\\indexentry{";
    out += key;
    out += "}{";
    out += page;
    out += "}\n";
    if (out.size() >= (1u << 20)) flush_out();
}

// --- Words --------------------------------------------------------------------------------

static const char* const common_words[] = {
    "algebra",  "analysis",  "array",     "binary",     "boundary",  "cache",     "calculus",
    "channel",  "circuit",   "code",      "compiler",   "complexity", "condition", "constant",
    "curve",    "data",      "degree",    "derivative", "distribution", "domain", "energy",
    "equation", "error",     "field",     "file",       "flow",      "form",      "function",
    "graph",    "group",     "hash",      "heat",       "index",     "integral",  "interval",
    "kernel",   "language",  "limit",     "linear",     "list",      "logic",     "map",
    "matrix",   "measure",   "memory",    "method",     "model",     "network",   "node",
    "norm",     "number",    "operator",  "order",      "parser",    "point",     "polynomial",
    "power",    "prime",     "process",   "proof",      "queue",     "random",    "rate",
    "ring",     "root",      "sequence",  "series",     "set",       "signal",    "space",
    "stack",    "state",     "stream",    "string",     "system",    "table",     "tensor",
    "theorem",  "transform", "tree",      "type",       "value",     "variable",  "vector",
    "wave",     "lemma",     "basis",     "cycle",      "key",       "loop",      "path",
};
static const size_t n_common = sizeof common_words / sizeof common_words[0];

static const char* const onsets[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m",
                                     "n", "p", "r", "s", "t", "v", "w", "z", "br", "ch",
                                     "cl", "cr", "dr", "fl", "gr", "pl", "pr", "sh", "st",
                                     "th", "tr", "", ""};
static const char* const vowels[] = {"a", "e", "i", "o", "u", "a", "e", "o", "ai", "ea", "ou",
                                     "io", "ia", "y"};
static const char* const codas[] = {"", "", "", "n", "r", "s", "t", "l", "m", "x",
                                    "nd", "st", "ng", "ck", "rm"};
static const char* const greek[] = {"alpha", "beta",  "gamma", "delta", "epsilon", "zeta",
                                    "eta",   "theta", "kappa", "lambda", "mu",     "pi",
                                    "rho",   "sigma", "tau",   "phi",   "chi",     "omega"};
static const char* const formats[] = {"\\textbf", "\\emph", "\\textit", "\\textsc"};

template <class T, size_t n>
static const char* pick(T (&list)[n]) {
    return list[below(n)];
}

static std::string made_word() {
    uint64_t r = below(100);
    int syllables = r < 20 ? 1 : r < 60 ? 2 : r < 90 ? 3 : 4;
    std::string w;
    for (int i = 0; i < syllables; i++) {
        w += pick(onsets);
        w += pick(vowels);
        if (i == syllables - 1 || chance(0.3)) w += pick(codas);
    }
    return w;
}

// --- UTF-8 words --------------------------------------------------------------------------
// The utf8 mode's words: French and German terms with their accents, Chinese terms in Han
// characters, and made words with accented vowels. The plain mode never draws on them, so
// its files stay as they were.

static bool utf8_book = false;

static const char* const utf8_common[] = {
    "élément",   "équation",  "énergie",   "espace",    "évaluation", "école",     "été",
    "fonction",  "théorème",  "intégrale", "série",     "dérivée",    "matrice",   "réel",
    "complexe",  "caractère", "côté",      "être",      "forêt",      "hôpital",   "intérêt",
    "mémoire",   "méthode",   "modèle",    "procédé",   "propriété",  "réseau",    "système",
    "vérité",    "ordre",     "île",       "œuvre",     "Ärger",      "Öl",        "Übung",
    "Größe",     "Fläche",    "Lösung",    "Mächtigkeit", "Zürich",   "Ångström",  "Écrit",
    "Élise",     "Émile",     "Ørsted",    "Çelik",     "función",    "número",    "año",
    "函数",      "矩阵",      "方程",      "定理",      "积分",       "级数",      "空间",
    "向量",      "导数",      "极限",      "集合",      "映射",       "算法",      "复杂度",
    "数据",      "结构",      "图论",      "树",        "网络",       "概率",      "统计",
    "变换",      "线性",      "代数",      "几何",      "拓扑",       "群",        "环",
    "域",        "模型",      "方法",      "系统",      "信号",       "编译器",    "语言",
};
static const size_t n_utf8_common = sizeof utf8_common / sizeof utf8_common[0];

static const char* const utf8_vowels[] = {"a", "e", "i", "o", "u", "é", "è", "ê", "à",
                                          "â", "ô", "û", "ü", "ï", "ä", "ö", "œ", "ou"};
static const char* const utf8_initials[] = {"É", "À", "Ö", "Ä", "Ü", "Å", "Ç", "Œ", "Ø", "Þ"};
static const char* const han_chars[] = {
    "数", "学", "理", "论", "函", "式", "方", "法", "量", "空", "间", "序", "列", "代", "码",
    "图", "表", "树", "根", "点", "线", "面", "体", "积", "分", "微", "级", "集", "合", "元",
    "素", "环", "域", "群", "模", "型", "算", "子", "变", "换", "解", "析", "几", "何", "拓",
    "扑", "概", "率", "统", "计", "信", "号", "流", "程", "语", "言", "编", "译", "器", "网"};

static std::string utf8_made_word() {
    uint64_t r = below(100);
    int syllables = r < 25 ? 1 : r < 70 ? 2 : 3;
    std::string w = chance(0.1) ? pick(utf8_initials) : "";
    for (int i = 0; i < syllables; i++) {
        w += pick(onsets);
        w += pick(utf8_vowels);
        if (i == syllables - 1 || chance(0.3)) w += pick(codas);
    }
    return w;
}

static std::string han_word() {
    std::string w;
    for (int i = 0, n = 2 + (int)below(3); i < n; i++) w += pick(han_chars);
    return w;
}

static std::string utf8_word() {
    uint64_t r = below(100);
    if (r < 30) return utf8_common[below(n_utf8_common)];
    if (r < 55) return utf8_made_word();
    if (r < 75) return han_word();
    return chance(0.5) ? common_words[below(n_common)] : made_word();
}

static std::string word() {
    if (utf8_book) return utf8_word();
    return chance(0.5) ? common_words[below(n_common)] : made_word();
}

static std::string capitalised(std::string w) {
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = (char)(w[0] - 'a' + 'A');
    return w;
}

static std::string phrase() {
    int words = chance(0.5) ? 1 : chance(0.7) ? 2 : 3;
    std::string p = word();
    for (int i = 1; i < words; i++) p += " " + word();
    return p;
}

// Symbols that start keys in a technical book: options, commands, operators, file names.
// The level, display and encapsulator characters and the quote appear only quoted.
static std::string symbol_key() {
    std::string w = chance(0.5) ? made_word() : common_words[below(n_common)];
    switch (below(24)) {
    case 0: return "#" + w;
    case 1: return "$" + w;
    case 2: return "\\%" + w;
    case 3: return "&" + w;
    case 4: return "*" + w;
    case 5: return "+" + w;
    case 6: return "--" + w;
    case 7: return "-" + w.substr(0, 1);
    case 8: return "." + w;
    case 9: return "/" + w + "/" + made_word();
    case 10: return ":" + w;
    case 11: return "<" + w + ">";
    case 12: return "=" + w;
    case 13: return "[" + w + "]";
    case 14: return "\\" + w;
    case 15: return "_" + w;
    case 16: return "~/" + w;
    case 17: return "(" + w + ")";
    case 18: return "{" + w + "}";
    case 19: return "\"@" + w;
    case 20: return "\"!" + w;
    case 21: return "\"|" + w;
    case 22: return "\"\"" + w + "\"\"";
    default: return "\\\"" + w;
    }
}

static std::string digit_key() {
    switch (below(5)) {
    case 0: return std::to_string(1900 + below(200));
    case 1: return std::to_string(below(1000));
    case 2: {
        std::string d = std::to_string(2 + below(8)) + "D ";
        return d + word();
    }
    case 3: {
        static const char* const ord[] = {"1st ", "2nd ", "3rd ", "4th "};
        std::string o = pick(ord);
        return o + word();
    }
    default: {
        std::string d = std::to_string(80000 + below(1000));
        return chance(0.5) ? d + " chip" : d;
    }
    }
}

// --- The book -----------------------------------------------------------------------------

struct term {
    std::string key;     // sort key as written, quotes included
    std::string level;   // the level as written: the key and, when it has one, its display text
    bool plain;          // holds no character that would need quoting inside an encapsulator
};

static std::vector<term> terms;
static std::vector<std::string> sub_pool;
static std::vector<double> term_cdf, sub_cdf;
static uint64_t seed_mix;

static term make_term() {
    term t;
    std::string display;
    uint64_t kind = below(100);
    if (kind < 77) {
        t.key = phrase();
        if (chance(0.1)) display = std::string(pick(formats)) + "{" + t.key + "}";
    } else if (kind < 86) {
        t.key = capitalised(made_word());
        if (chance(0.5)) {
            t.key += chance(0.5) ? "'s " : " ";
            t.key += word();
        }
    } else if (kind < 89) {
        for (int i = 0, n = 2 + (int)below(4); i < n; i++) t.key += (char)('A' + below(26));
        if (chance(0.4)) t.key += " " + word();
    } else if (kind < 94) {
        t.key = digit_key();
    } else if (kind < 99) {
        t.key = symbol_key();
        if (chance(0.3)) display = "\\texttt{" + t.key + "}";
    } else {
        t.key = pick(greek);
        display = "$\\" + t.key + "$";
        if (chance(0.5)) t.key += " " + word();
    }
    t.level = display.empty() ? t.key : t.key + "@" + display;
    t.plain = t.key.find_first_of("\"!@|") == std::string::npos;
    return t;
}

static std::string make_sub() {
    uint64_t kind = below(100);
    if (kind < 30) return common_words[below(n_common)];
    if (kind < 50) return made_word();
    if (kind < 65) return "of " + phrase();
    if (kind < 75) return "and " + word();
    if (kind < 90) {
        std::string first = word();
        return (kind < 83 ? "in " + first : first) + " " + word();
    }
    if (kind < 94) {
        std::string name = capitalised(made_word());
        return name + "'s " + word();
    }
    if (kind < 97) return digit_key();
    return "(" + word() + ")";
}

static void make_vocabulary(uint64_t n) {
    size_t v = (size_t)std::min<uint64_t>(std::max<uint64_t>(n / 5, 200), 200000);
    std::set<std::string> seen;
    while (terms.size() < v) {
        term t = make_term();
        if (seen.insert(t.level).second) terms.push_back(t);
    }
    for (int i = 0; i < 4000; i++) {
        std::string s = make_sub();
        if (chance(0.05)) s += "@\\emph{" + s + "}";
        sub_pool.push_back(s);
    }
    term_cdf = zipf_table(terms.size(), 20.0);
    sub_cdf = zipf_table(40, 1.5);
    seed_mix = next_u64();
}

// Each main term has its own few sub-items, and each sub-item its own sub-sub-items, as in a
// real index; the same draw for the same term always names the same sub-item.
static const std::string& sub_item(uint64_t t, uint64_t j) {
    return sub_pool[mix64(seed_mix ^ (t * 1000003 + j)) % sub_pool.size()];
}

static const std::string& sub_sub_item(uint64_t t, uint64_t j, uint64_t k) {
    return sub_pool[mix64(seed_mix ^ (t * 1000003 + j * 7919 + k + 0x5bd1e995)) % sub_pool.size()];
}

// A page of the book: section 0 the front matter (i..xxv), 1 the body, 2 and later the
// appendices A, B, C, D, whose pages are composite.
struct page_pos {
    int section;
    long num;
    long ord() const { return section * 1000000L + num; }
};

struct book_layout {
    uint64_t n, front_n, body_n;
    long body_pages, app_pages;
};

static book_layout layout(uint64_t n) {
    book_layout b;
    b.n = n;
    b.front_n = n / 50;
    uint64_t app_n = n * 3 / 100;
    b.body_n = n - b.front_n - app_n;
    // About ten requests a page, up to the largest arabic page number.
    b.body_pages = (long)std::min<uint64_t>(std::max<uint64_t>(n / 10, 1), 99999);
    b.app_pages = std::max(2L, b.body_pages / 40);
    return b;
}

static long section_last(const book_layout& b, int section) {
    return section == 0 ? 25 : section == 1 ? b.body_pages : b.app_pages;
}

// Pages grow through the book with the requests; now and then a request lands a page or two
// back, as one from a float or a footnote does.
static page_pos page_of(const book_layout& b, uint64_t i) {
    page_pos p;
    if (i < b.front_n) {
        p.section = 0;
        p.num = 1 + (long)(i * 25 / b.front_n);
    } else if (i < b.front_n + b.body_n) {
        p.section = 1;
        p.num = 1 + (long)((i - b.front_n) * (uint64_t)b.body_pages / b.body_n);
    } else {
        uint64_t j = i - b.front_n - b.body_n, app_n = b.n - b.front_n - b.body_n;
        uint64_t k = j * (uint64_t)(4 * b.app_pages) / app_n;
        p.section = 2 + (int)(k / (uint64_t)b.app_pages);
        p.num = 1 + (long)(k % (uint64_t)b.app_pages);
    }
    if (p.num > 2 && chance(0.03)) p.num -= 1 + (long)below(2);
    return p;
}

static std::string roman(long v) {
    static const char* const ones[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const char* const tens[] = {"", "x", "xx", "xxx"};
    return std::string(tens[v / 10]) + ones[v % 10];
}

static std::string page_text(const page_pos& p) {
    if (p.section == 0) return roman(p.num);
    if (p.section == 1) return std::to_string(p.num);
    return std::string(1, (char)('A' + p.section - 2)) + "-" + std::to_string(p.num);
}

static std::string draw_key() {
    uint64_t t = zipf_draw(term_cdf);
    std::string key = terms[t].level;
    if (chance(0.34)) {
        uint64_t j = zipf_draw(sub_cdf);
        key += "!" + sub_item(t, j);
        if (chance(0.25)) key += "!" + sub_sub_item(t, j, zipf_draw(sub_cdf));
    }
    return key;
}

static std::string see_target() {
    const term& t = terms[zipf_draw(term_cdf)];
    return t.plain ? t.key : common_words[below(n_common)];
}

struct pending_close {
    long ord;
    uint64_t seq;
    std::string key, page;
    bool operator<(const pending_close& o) const {  // the earliest close on top of the queue
        return ord != o.ord ? ord > o.ord : seq > o.seq;
    }
};

static void gen_book(uint64_t n) {
    make_vocabulary(n);
    book_layout b = layout(n);
    std::priority_queue<pending_close> closes;
    // The page on which each key's last range closes, or will close while it is open.
    std::unordered_map<std::string, long> range_end;
    uint64_t seq = 0;
    for (uint64_t i = 0; i < n; i++) {
        page_pos p = page_of(b, i);
        uint64_t left = n - i;
        // A range closes on its own later page, and always before the book ends or leaves the
        // section, so that no range crosses from one kind of page to another.
        if (!closes.empty() && (closes.top().ord <= p.ord() || left <= closes.size())) {
            const pending_close& c = closes.top();
            put_request(c.key + "|)", c.page);
            closes.pop();
            continue;
        }
        std::string key = draw_key();
        auto end = range_end.find(key);
        if (end != range_end.end() && p.ord() <= end->second) {
            // Pages inside a range carry no encapsulator of their own, as in a real book, and
            // a key's next range opens after its last one has closed.
            put_request(key, page_text(p));
            continue;
        }
        double u = unit();
        std::string encap;
        if (u < 0.025) {
            long last = section_last(b, p.section);
            if (p.num < last && left > closes.size() + 1) {
                page_pos q = p;
                q.num = std::min(last, p.num + 1 + (long)below(12));
                closes.push({q.ord(), seq++, key, page_text(q)});
                range_end[key] = q.ord();
                encap = chance(0.1) ? "|(textbf" : "|(";
            }
        } else if (u < 0.065) {
            encap = "|textbf";
        } else if (u < 0.085) {
            encap = "|textit";
        } else if (u < 0.095) {
            encap = "|see{" + see_target() + "}";
        } else if (u < 0.1) {
            encap = "|seealso{" + see_target() + "}";
        }
        put_request(key + encap, page_text(p));
    }
}

// --- Hostile inputs -----------------------------------------------------------------------

static void gen_same(uint64_t n) {
    for (uint64_t i = 0; i < n; i++) put_request("identical entry", "42");
}

// Range operators order by line number and the others by encapsulator, so a mixture on one
// page of one key compares in cycles.
static void gen_range_ops(uint64_t n) {
    static const char* const encaps[] = {"|(", "|)", "|(", "|)", "", "|textbf", "|(textbf"};
    for (uint64_t i = 0; i < n; i++) put_request(std::string("range") + pick(encaps), "7");
}

static void gen_two_keys(uint64_t n) {
    for (uint64_t i = 0; i < n; i++) put_request(i % 2 ? "beta" : "alpha", "1");
}

static void gen_short_keys(uint64_t n) {
    std::set<std::string> seen;
    while (seen.size() < n) {
        std::string key(6 + below(9), 'a');
        for (char& c : key) c = (char)('a' + below(26));
        if (seen.insert(key).second) put_request(key, std::to_string(1 + below(9999)));
    }
}

static void gen_open_ranges(uint64_t n) {
    make_vocabulary(n);
    book_layout b = layout(n);
    for (uint64_t i = 0; i < n; i++) {
        std::string key = draw_key() + "|(";
        put_request(key, page_text(page_of(b, i)));
    }
}

static void gen_long_line(uint64_t n) {
    static const char head[] = "\\indexentry{";
    static const char body[] = "a line that never ends {with braces} ";
    for (uint64_t i = 0; i < n; i++) {
        out += i < sizeof head - 1 ? head[i] : body[(i - (sizeof head - 1)) % (sizeof body - 1)];
        if (out.size() >= (1u << 20)) flush_out();
    }
}

// Every quote or escape character takes the next character with it, so a key of an odd
// number of them swallows its closing brace: the 1023-character keys run into the length
// limit, the 1022-character ones, alternately, are the longest such keys accepted.
static void gen_quotes(uint64_t n) {
    for (uint64_t i = 0; i < n; i++) {
        size_t len = i % 2 ? 1022 : 1023;
        std::string key(len, '"');
        switch (i / 2 % 4) {
        case 0: break;
        case 1: std::fill(key.begin(), key.end(), '\\'); break;
        case 2:
            for (size_t k = 0; k < len; k++) key[k] = k % 2 ? '"' : '\\';
            break;
        default:
            for (size_t k = 0; k < len; k++) key[k] = chance(0.5) ? '"' : '\\';
        }
        put_request(key, std::to_string(1 + i % 100));
    }
}

// Half the bytes come from the raw index syntax so that the scanner gets past its first
// state now and then; the other half are uniform, NUL included.
static void gen_random(uint64_t n) {
    static const char syntax[] = "\\indexentry{}{}!@|\"()-\n\t 0123456789ivxlcdmIVXabcAB";
    for (uint64_t i = 0; i < n; i++) {
        out += chance(0.5) ? syntax[below(sizeof syntax - 1)] : (char)below(256);
        if (out.size() >= (1u << 20)) flush_out();
    }
}

// Keys of 27 random small letters and 5 more, on random pages; the colliding ones choose the
// last 5 so that the 32-bit FNV-1a hash that numbers the levels of the sort prefixes (the key's
// bytes, a 0xff byte, then the display text's, empty here) ends in the same 22 bits for every
// key. The low k bits of an FNV-1a state depend only on the low k bits before, and each step is
// a bijection of them, so the state each suffix needs can be worked out backwards from the
// target: a table of the 2^22 states a suffix leads from, then random prefixes until one
// reaches a state in the table (nine in ten do).
constexpr int KEY_PREFIX = 27, KEY_SUFFIX = 5, COLLIDING_BITS = 22;
constexpr uint32_t FNV_BASIS = 2166136261u, FNV_PRIME = 16777619u;

static uint32_t fnv_step(uint32_t h, unsigned char c) { return (h ^ c) * FNV_PRIME; }

static uint32_t inverse_mod_2_32(uint32_t a) {  // Newton's iteration; a is odd
    uint32_t x = a;
    for (int i = 0; i < 5; i++) x *= 2 - a * x;
    return x;
}

static void put_key_request(std::set<std::string>& seen, const std::string& key) {
    if (!seen.insert(key).second) return;
    put_request(key, std::to_string(1 + below(1000)));
}

static void gen_random_keys(uint64_t n) {
    std::set<std::string> seen;
    std::string key(KEY_PREFIX + KEY_SUFFIX, 'a');
    while (seen.size() < n) {
        for (char& c : key) c = (char)('a' + below(26));
        put_key_request(seen, key);
    }
}

static void gen_colliding_keys(uint64_t n) {
    const uint32_t mask = (1u << COLLIDING_BITS) - 1;
    const uint32_t inverse = inverse_mod_2_32(FNV_PRIME);
    uint32_t target = (uint32_t)next_u64() & mask;
    // the state before the 0xff byte that leads to the target
    uint32_t before_ff = ((target * inverse) ^ 0xff) & mask;
    // need[s] = 1 + the number of a suffix that leads from state s to before_ff, or 0
    std::vector<uint32_t> need(mask + 1, 0);
    uint32_t suffixes = 1;
    for (int i = 0; i < KEY_SUFFIX; i++) suffixes *= 26;
    for (uint32_t x = 0; x < suffixes; x++) {
        uint32_t h = before_ff;
        for (uint32_t y = x, i = 0; i < KEY_SUFFIX; i++, y /= 26)  // last letter first
            h = ((h * inverse) & mask) ^ (uint32_t)('a' + y % 26);
        need[h] = x + 1;
    }
    std::set<std::string> seen;
    std::string key(KEY_PREFIX + KEY_SUFFIX, 'a');
    while (seen.size() < n) {
        uint32_t h = FNV_BASIS;
        for (int i = 0; i < KEY_PREFIX; i++) {
            key[i] = (char)('a' + below(26));
            h = fnv_step(h, (unsigned char)key[i]);
        }
        uint32_t x = need[h & mask];
        if (!x) continue;
        x--;
        for (int i = KEY_PREFIX + KEY_SUFFIX - 1; i >= KEY_PREFIX; i--, x /= 26)
            key[i] = (char)('a' + x % 26);
        for (int i = KEY_PREFIX; i < KEY_PREFIX + KEY_SUFFIX; i++)
            h = fnv_step(h, (unsigned char)key[i]);
        if ((fnv_step(h, 0xff) & mask) != target) {
            fprintf(stderr, "gen_idx: a colliding key missed the target: %s\n", key.c_str());
            exit(1);
        }
        put_key_request(seen, key);
    }
}

// --- Command line -------------------------------------------------------------------------

static uint64_t number_arg(const char* s, const char* what) {
    char* end;
    errno = 0;
    unsigned long long v = strtoull(s, &end, 10);
    if (!*s || *end || errno || *s == '-') {
        fprintf(stderr, "gen_idx: %s must be a decimal number: %s\n%s", what, s, usage_text);
        exit(1);
    }
    return v;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fputs(usage_text, stderr);
        return 1;
    }
    const char* mode = argc == 4 ? argv[1] : "book";
    uint64_t n = number_arg(argv[argc - 2], "N");
    rng_state = number_arg(argv[argc - 1], "SEED");
    if (!strcmp(mode, "book")) gen_book(n);
    else if (!strcmp(mode, "utf8")) {
        utf8_book = true;
        gen_book(n);
    }
    else if (!strcmp(mode, "long-pages")) {
        long_page_share = 0.19;
        gen_book(n);
    }
    else if (!strcmp(mode, "two-keys")) gen_two_keys(n);
    else if (!strcmp(mode, "short-keys")) gen_short_keys(n);
    else if (!strcmp(mode, "same")) gen_same(n);
    else if (!strcmp(mode, "range-ops")) gen_range_ops(n);
    else if (!strcmp(mode, "open-ranges")) gen_open_ranges(n);
    else if (!strcmp(mode, "long-line")) gen_long_line(n);
    else if (!strcmp(mode, "quotes")) gen_quotes(n);
    else if (!strcmp(mode, "random")) gen_random(n);
    else if (!strcmp(mode, "random-keys")) gen_random_keys(n);
    else if (!strcmp(mode, "colliding-keys")) gen_colliding_keys(n);
    else {
        fprintf(stderr, "gen_idx: unknown mode %s\n%s", mode, usage_text);
        return 1;
    }
    flush_out();
    if (fflush(stdout) != 0) {
        fprintf(stderr, "gen_idx: write error: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
