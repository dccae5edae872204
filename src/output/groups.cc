// Page groups: which copy of a page an item writes, which of its pages form a run, a pair or
// a range, where the range and page warnings fall, and which cross-references it has.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

int page_gap(const index_entry* a, const index_entry* b) { return spot_gap(a->pg(), b->pg()); }

// Whether two texts are the same, most often told by the place or the first byte: every
// entry of a page shares its texts, and most encapsulators are empty.
static inline bool same_text(const char* a, const char* b) {
    return a == b || (a[0] == b[0] && (a[0] == '\0' || strcmp(a + 1, b + 1) == 0));
}

using run_state = page_run;

static const char* without_operator(const char* encap) {
    return is_range_op(static_cast<unsigned char>(encap[0])) ? encap + 1 : encap;
}

// A step of the item: into the list, or written at once, a warning after the progress of
// the entries before the one that gave it, as if the item were written entry by entry. The
// steps written at once are never cross-references, so the item's last page group is the
// run closed at its end.
static void add_step(run_state& r, const page_step& s, bool final) {
    if (r.steps) {
        r.steps->push_back(s);
    } else if (s.what == STEP_WARNING) {
        count_entries(r.counted, s.entry_no);
        ind_warning(s.first, "%s", warning_text(s).c_str());
    } else {
        put_group(s, final);
    }
}

static void warn(run_state& r, const index_entry* e, page_warning w, const char* text = "") {
    page_step s;
    s.what = STEP_WARNING;
    s.warning = w;
    s.first = e;
    s.encap = text;
    s.entry_no = r.entry_no;
    add_step(r, s, false);
}

std::string warning_text(const page_step& s) {
    switch (s.warning) {
    case WARN_CONFLICT:
        return "Conflicting entries: multiple encaps for the same page under same key.\n";
    case WARN_TYPES:
        return "Illegal range formation: starting & ending pages are of different types.\n";
    case WARN_BREAKS:
        return "Illegal range formation: starting & ending pages cross chap/sec breaks.\n";
    case WARN_EXTRA_OPEN:
        return format("Extra range opening operator %c.\n", sp.idx_ropen);
    case WARN_CLOSE_ENCAP:
        return format("Range closing operator has an inconsistent encapsulator %s.\n", s.encap);
    case WARN_UNMATCHED_CLOSE:
        return format("Unmatched range closing operator %c.\n", sp.idx_rclose);
    case WARN_ENCAP_IN_RANGE:
        return format("Inconsistent page encapsulator %s within range.\n", s.encap);
    case WARN_UNMATCHED_OPEN:
        return format("Unmatched range opening operator %c.\n", sp.idx_ropen);
    }
    return std::string();
}

// The run as one page group: one page, two pages, a range, or a page and a suffix.
static void close_run(run_state& r, bool final) {
    if (!r.steps && r.run_first_pg == r.run_last_pg && r.run_encap[0] == '\0') {
        // one plain page, written as it stands
        r.force_range = 0;
        put_page(*r.run_first_pg, final);
        return;
    }
    page_step s;
    s.first = r.run_first;
    s.last = r.run_last;
    s.encap = r.run_encap;
    s.entry_no = r.entry_no;
    int g = spot_gap(*r.run_first_pg, *r.run_last_pg);
    if (g == 0) {
        s.form = FORM_SINGLE;
        r.force_range = 0;
    } else if (r.force_range || (!sp.suffix_2p.empty() && g > 0) || (sp.suffix_2p.empty() && g >= 2)) {
        s.form = FORM_SUFFIX;
        if (g == 1 && !sp.suffix_2p.empty())
            s.suffix = &sp.suffix_2p;
        else if (g == 2 && !sp.suffix_3p.empty())
            s.suffix = &sp.suffix_3p;
        else if (g >= 2 && !sp.suffix_mp.empty())
            s.suffix = &sp.suffix_mp;
        else
            s.form = FORM_RANGE;
        r.force_range = 0;
    } else {
        s.form = FORM_PAIR;
    }
    add_step(r, s, final);
}

// A page of an item after its first: it joins the run, or the run is written and it begins
// the next one.
static void same_key(run_state& r) {
    // the writer's entries are never duplicates: their page type is their page's kind
    int d = r.run_last_pg == r.cur_pg ? 0 : spot_gap(*r.run_last_pg, *r.cur_pg);
    bool same_kind = r.last_pg->kind == r.cur_pg->kind;
    bool same_encap = same_text(r.cur_encap, r.run_encap);
    bool join = same_kind && d != -1 &&
                ((d == 0 && same_encap) || (bs.merge_page && d == 1 && same_encap) || r.range_active);

    if (join) {
        r.run_last = r.cur;
        r.run_last_pg = r.cur_pg;
        if (r.range_active) {
            // A page of another encapsulator inside a range cannot be written by the range
            // itself, so it goes out at once in its own encapsulator, operator and all.
            const char* encap = r.cur_pg->encap();
            unsigned char op = static_cast<unsigned char>(encap[0]);
            if (op != '\0' && op != sp.idx_rclose && strcmp(encap, r.run_encap) != 0) {
                page_step s;
                s.first = s.last = r.cur;
                s.encap = encap;
                s.entry_no = r.entry_no;
                add_step(r, s, false);
            }
            r.force_range = 1;
        }
        return;
    }

    close_run(r, false);
    if (d == 0 && same_kind)
        warn(r, r.cur, WARN_CONFLICT);
    else if (r.range_active && !same_kind)
        warn(r, r.cur, WARN_TYPES);
    else if (r.range_active && d == -1)
        warn(r, r.cur, WARN_BREAKS);
    r.run_first = r.run_last = r.cur;
    r.run_first_pg = r.run_last_pg = r.cur_pg;
    r.run_encap = r.cur_encap;
}

// The range operators of the page just formed, judged after it was placed, so run_encap is
// already its own when it began a new run.
static void range_operators(run_state& r) {
    const char* encap = r.cur_pg->encap();
    unsigned char op = static_cast<unsigned char>(encap[0]);
    if (op != '\0' && op == sp.idx_ropen) {
        if (r.range_active) {
            warn(r, r.cur, WARN_EXTRA_OPEN);
        } else {
            r.range_active = 1;
            r.range_entry = r.cur;
        }
    } else if (op != '\0' && op == sp.idx_rclose) {
        if (r.range_active) {
            r.range_active = 0;
            if (r.cur_encap[0] != '\0' && strcmp(r.cur_encap, r.run_encap) != 0)
                warn(r, r.cur, WARN_CLOSE_ENCAP, r.cur_encap);
        } else {
            warn(r, r.cur, WARN_UNMATCHED_CLOSE);
        }
    } else if (op != '\0' && r.range_active && strcmp(encap, r.run_encap) != 0) {
        warn(r, r.cur, WARN_ENCAP_IN_RANGE, encap);
    }
}

// The rank of an encapsulator in encap_precedence, 0 the strongest; -1 when it is not listed.
static int rank_of(const char* encap) {
    for (size_t i = 0; i < ws.precedence_words.size(); i++)
        if (ws.precedence_words[i] == encap) return static_cast<int>(i);
    return -1;
}

static bool same_page(const index_entry* a, const index_entry* b) {
    return a->page_type() == b->page_type() && page_gap(a, b) == 0;
}

// Of the copies of one page that are plain or carry a listed encapsulator, only those of the
// strongest listed one stay. A copy with a range operator, or inside an explicit range, takes
// no part, and neither do unlisted encapsulators: these stay and conflict as they would.
static void choose_copies() {
    size_t n = ws.pages.size();
    ws.competes.assign(n, 0);
    int active = 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char op = static_cast<unsigned char>(ws.pages[i].e->encap()[0]);
        ws.competes[i] = !is_range_op(op) && !active;
        if (op != '\0' && op == sp.idx_ropen)
            active = 1;
        else if (op != '\0' && op == sp.idx_rclose)
            active = 0;
    }
    size_t kept = 0;
    for (size_t i = 0; i < n;) {
        size_t end = i + 1;
        while (end < n && same_page(ws.pages[end - 1].e, ws.pages[end].e)) end++;
        int best = INT_MAX;
        for (size_t k = i; k < end; k++) {
            int rank = ws.competes[k] ? rank_of(ws.pages[k].e->encap()) : -1;
            if (rank >= 0) best = std::min(best, rank);
        }
        for (size_t k = i; k < end; k++) {
            const char* encap = ws.pages[k].e->encap();
            int rank = rank_of(encap);
            bool outranked = ws.competes[k] && best != INT_MAX &&
                             (encap[0] == '\0' || (rank >= 0 && rank != best));
            if (!outranked) ws.pages[kept++] = ws.pages[k];
        }
        i = end;
    }
    ws.pages.resize(kept);
}

// Where the brace group that opens at p ends: its closing brace, or the end of the text when
// it is not closed; a brace after a backslash counts as a character.
static const char* group_end(const char* p) {
    int depth = 1;
    for (p++; *p; p++) {
        if (*p == '\\' && p[1] != '\0') {
            p++;
        } else if (*p == '{') {
            depth++;
        } else if (*p == '}' && --depth == 0) {
            break;
        }
    }
    return p;
}

static int name_rank(const char* name, size_t n) {
    auto it = ws.crossref_ranks.find(std::string_view(name, n));
    return it == ws.crossref_ranks.end() ? -1 : it->second;
}

static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

xref_parts xref_parse(const char* encap) {
    xref_parts x;
    size_t b = strcspn(encap, "{");
    size_t n = b;
    while (n > 0 && (encap[n - 1] == ' ' || encap[n - 1] == '\t')) n--;
    x.name = encap;
    x.name_len = n;
    x.rank = name_rank(encap, n);
    if (x.rank >= 0) {
        if (encap[b] != '\0') x.target_brace = encap + b;
        return x;
    }
    // A format around a cross-reference, as a hyperlinked document writes every one: the
    // format's name first, then one group that opens with the cross-reference's control word
    // and closes the encapsulator.
    const char* group = encap + b;
    if (n == 0 || group[0] != '{' || group[1] != '\\') return x;
    const char* word = group + 2;
    size_t w = 0;
    while (is_letter(word[w])) w++;
    const char* close = group_end(group);
    if (w == 0 || close[0] != '}' || close[1] != '\0') return x;
    int rank = name_rank(word, w);
    if (rank < 0) return x;
    x.rank = rank;
    x.inner = true;
    x.name = word;
    x.name_len = w;
    const char* after = word + w;
    while (*after == ' ' || *after == '\t') after++;
    if (*after == '{' && after < close) x.target_brace = after;
    return x;
}

std::string xref_target(const xref_parts& x) {
    if (!x.target_brace) return std::string();
    const char* start = x.target_brace + 1;
    return std::string(start, group_end(x.target_brace));
}

void as_target_name(std::string& name) {
    if (!bs.strip_keys) return;
    std::string form;
    letter_form_text(name, form);
    name.swap(form);
}

// What tells a cross-reference from the others of its item: a plain one by its name and its
// text from the brace on (see{x} and see {x} are one), one inside a format by its whole text.
static std::string xref_identity(const char* encap) {
    xref_parts x = xref_parse(encap);
    std::string id(1, x.inner ? 'f' : 'p');
    if (x.inner) {
        id += encap;
    } else {
        id.append(x.name, x.name_len);
        id += encap + strcspn(encap, "{");
    }
    return id;
}

// Each distinct cross-reference once, with its lowest page, in the order of crossref_names
// and then of their lowest pages; the entries come in page order, so the first copy met is
// the lowest.
static void add_xrefs(std::vector<page_step>& steps, size_t item_size) {
    if (ws.xrefs.empty()) return;
    // by name, then in page order (a sort that needs no buffer of its own)
    std::sort(ws.xrefs.begin(), ws.xrefs.end(), [](const item_xref& a, const item_xref& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.no < b.no;
    });
    // Most items have one cross-reference, which is distinct without asking. The set is the
    // item's own: one kept between items would keep the buckets of the largest, which clearing
    // walks for every item after it.
    std::unordered_set<std::string> seen;
    bool one = ws.xrefs.size() == 1;
    if (!one) seen.reserve(ws.xrefs.size());
    for (const item_xref& x : ws.xrefs) {
        const char* encap = without_operator(x.e->encap());
        if (!one && !seen.insert(xref_identity(encap)).second) continue;
        page_step s;
        s.what = STEP_XREF;
        s.first = s.last = x.e;
        s.encap = encap;
        s.entry_no = item_size;
        steps.push_back(s);
    }
}

// One page of the item, in the run.
static void form_page(run_state& r, const index_entry* e, size_t no, bool first) {
    r.last_pg = r.cur_pg;
    r.cur = e;
    r.cur_pg = &e->pg();
    r.entry_no = no;
    r.cur_encap = without_operator(r.cur_pg->encap());
    if (first) {
        r.run_first = r.run_last = e;
        r.run_first_pg = r.run_last_pg = r.cur_pg;
        r.run_encap = r.cur_encap;
    } else {
        same_key(r);
    }
    range_operators(r);
}

// The end of an item's pages: the range left open, and the last run.
static void end_pages(run_state& r, size_t item_size) {
    r.entry_no = item_size;
    if (r.range_active) warn(r, r.range_entry, WARN_UNMATCHED_OPEN);
    if (r.cur) close_run(r, true);
}

void form_pages(const std::vector<index_entry*>& item, std::vector<page_step>& steps) {
    steps.clear();
    ws.xrefs.clear();
    run_state r;
    r.steps = &steps;
    // every entry is a page, as it stands, unless some are cross-references or copies that
    // encap_precedence leaves out
    bool as_they_stand = ws.crossref_names.empty() && ws.precedence_words.empty();
    size_t n = item.size();
    if (!as_they_stand) {
        ws.pages.clear();
        for (size_t i = 0; i < item.size(); i++) {
            const index_entry* e = item[i];
            int rank = -1;
            if (!ws.crossref_names.empty() && e->encap()[0] != '\0')
                rank = xref_parse(without_operator(e->encap())).rank;
            if (rank >= 0)
                ws.xrefs.push_back({e, rank, i});
            else
                ws.pages.push_back({e, i});
        }
        if (!ws.precedence_words.empty()) choose_copies();
        n = ws.pages.size();
    }
    for (size_t k = 0; k < n; k++) {
        const index_entry* e = as_they_stand ? item[k] : ws.pages[k].e;
        form_page(r, e, as_they_stand ? k : ws.pages[k].no, k == 0);
    }
    end_pages(r, item.size());
    add_xrefs(steps, item.size());
}

void form_item_page(const index_entry* e) {
    run_state& r = ws.run;
    size_t no = ws.item_size - 1;
    const page_spot* pg = &e->pg();
    if (pg->encap_len != 0 || (no > 0 && (r.range_active || r.run_encap[0] != '\0'))) {
        form_page(r, e, no, no == 0);
        return;
    }
    if (no > 0) {
        join_plain_page(e, pg, no);
        return;
    }
    // a plain page that begins the item begins its run
    r.last_pg = r.cur_pg;
    r.cur = e;
    r.cur_pg = pg;
    r.entry_no = no;
    r.cur_encap = "";
    r.run_first = r.run_last = e;
    r.run_first_pg = r.run_last_pg = pg;
    r.run_encap = "";
}

// The end of a run of plain pages and the beginning of the next, at the plain page pg of e.
static void next_plain_run(const index_entry* e, const page_spot* pg) {
    run_state& r = ws.run;
    if (r.run_first_pg == r.run_last_pg) {
        // a run of one page, written as close_run writes it
        r.force_range = 0;
        put_page(*r.run_first_pg, 0);
    } else {
        close_run(r, false);
    }
    r.run_first = r.run_last = e;
    r.run_first_pg = r.run_last_pg = pg;
    r.run_encap = "";
}

void join_plain_page(const index_entry* e, const page_spot* pg, size_t no) {
    page_run& r = ws.run;
    r.last_pg = r.cur_pg;
    r.cur = e;
    r.cur_pg = pg;
    r.entry_no = no;
    r.cur_encap = "";
    int d = r.run_last_pg == pg ? 0 : spot_gap(*r.run_last_pg, *pg);
    if (r.last_pg->kind == pg->kind && (d == 0 || (bs.merge_page && d == 1))) {
        r.run_last = e;
        r.run_last_pg = pg;
    } else {
        next_plain_run(e, pg);
    }
}

// The end of the pages of an item as end_pages makes it, kept out of end_item_pages, whose
// common path is then a short call.
static __attribute__((noinline)) void end_other_pages() { end_pages(ws.run, ws.item_size); }

void end_item_pages() {
    run_state& r = ws.run;
    // most items end on a run of one plain page with no range open
    if (!r.range_active && r.cur && r.run_first_pg == r.run_last_pg && r.run_encap[0] == '\0')
        put_page(*r.run_first_pg, 1);
    else
        end_other_pages();
    count_entries(r.counted, ws.item_size);
    ws.run = page_run();
}
