// The entry record, its texts, the entry list and the entry table built from it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "input_internal.h"

index_entry** entry_list = nullptr;
size_t list_len = 0;
static size_t list_room = 0;
index_entry* head = nullptr;
int list_empty = 1;
index_entry** idx_key = nullptr;

void entry_draft::clear() {
    for (int l = 0; l < 3; l++) {
        key[l].clear();
        actual[l].clear();
    }
    encap.clear();
    page_text[0] = '\0';
    page_cnt = 0;
    page_type = PAGE_UNSET;
}

// Records and their texts come from large blocks that are never freed: one allocation per
// block rather than per entry, and no bookkeeping per allocation.
namespace {
constexpr size_t BLOCK = 1 << 20;
std::vector<char*> blocks;
char* block_next = nullptr;
size_t block_left = 0;

void* arena_alloc(size_t size, size_t align) {
    size_t pad = (align - reinterpret_cast<uintptr_t>(block_next) % align) % align;
    if (!block_next || pad + size > block_left) {
        size_t want = size + align > BLOCK ? size + align : BLOCK;
        char* b = static_cast<char*>(malloc(want));
        if (!b) out_of_core();
        blocks.push_back(b);
        block_next = b;
        block_left = want;
        pad = (align - reinterpret_cast<uintptr_t>(block_next) % align) % align;
    }
    char* p = block_next + pad;
    block_next = p + size;
    block_left -= pad + size;
    return p;
}
}  // namespace

std::vector<const char*> input_names;

// A million records are held at once: the record stays at 32 bytes.
static_assert(sizeof(index_entry) == 32, "index_entry grew");

// The place of the current input's name in input_names, where it is kept for the whole run;
// last_name is the latest as a string, so that most entries check it by its length alone.
// At most FILES_MAX files and the standard input are read, so the places fit 16 bits.
static std::string last_name;
static uint16_t last_file = 0;

static uint16_t idx_fn_file() {
    if (!input_names.empty() && idx_fn == last_name) return last_file;
    size_t k = 0;
    while (k < input_names.size() && idx_fn != input_names[k]) k++;
    if (k == input_names.size()) {
        if (k > UINT16_MAX) out_of_core();
        char* n = static_cast<char*>(arena_alloc(idx_fn.size() + 1, 1));
        memcpy(n, idx_fn.c_str(), idx_fn.size() + 1);
        input_names.push_back(n);
    }
    last_name = idx_fn;
    last_file = static_cast<uint16_t>(k);
    return last_file;
}

index_entry* append_entry(const entry_draft& d) {
    // key[0] first, so that the NUL ending it serves every empty text.
    const std::string* texts[6] = {&d.key[1],    &d.key[2],    &d.actual[0],
                                   &d.actual[1], &d.actual[2], &d.encap};
    size_t page_len = strlen(d.page_text);
    size_t size = sizeof(index_entry) + sizeof(int32_t) * d.page_cnt + d.key[0].size() + 1;
    for (int i = 0; i < 6; i++)
        if (!texts[i]->empty()) size += texts[i]->size() + 1;
    size += page_len + 1;

    index_entry* e = static_cast<index_entry*>(arena_alloc(size, alignof(index_entry)));
    e->page_cnt = d.page_cnt;
    memcpy(e + 1, d.page_num, sizeof(int32_t) * d.page_cnt);
    char* text = const_cast<char*>(e->texts());
    memcpy(text, d.key[0].c_str(), d.key[0].size() + 1);
    unsigned classes = text_class(text);
    size_t empty = d.key[0].size();
    size_t at = empty + 1;
    for (int i = 0; i < 6; i++) {
        if (texts[i]->empty()) {
            e->off[i] = static_cast<uint16_t>(empty);
            continue;
        }
        e->off[i] = static_cast<uint16_t>(at);
        memcpy(text + at, texts[i]->c_str(), texts[i]->size() + 1);
        classes |= unsigned(text_class(text + at)) << (2 * (i + 1));
        at += texts[i]->size() + 1;
    }
    e->off[6] = static_cast<uint16_t>(at);
    memcpy(text + at, d.page_text, page_len + 1);
    e->classes = static_cast<uint16_t>(classes);

    e->page_type = d.page_type;
    e->file = idx_fn_file();
    e->lc = idx_lc;
    if (list_len == list_room) {
        // doubling: for large arrays realloc moves pages rather than bytes
        list_room = list_room ? 2 * list_room : 1024;
        void* grown = realloc(entry_list, list_room * sizeof(index_entry*));
        if (!grown) out_of_core();
        entry_list = static_cast<index_entry**>(grown);
    }
    entry_list[list_len++] = e;
    if (split_indexes) entry_index.push_back(request_index);
    if (list_empty) {
        head = e;
        list_empty = 0;
    }
    return e;
}

void make_table() {
    if (!head) fatal("No valid index entries collected.\n");
    size_t n = idx_gt > 0 ? size_t(idx_gt) : 0;
    free(idx_key);
    void* t = realloc(entry_list, (n ? n : 1) * sizeof(index_entry*));
    if (!t) out_of_core();
    idx_key = static_cast<index_entry**>(t);
    // slots past the entries listed (none, while the counts agree) stay empty
    for (size_t i = list_len; i < n; i++) idx_key[i] = nullptr;
    entry_list = nullptr;
    list_len = list_room = 0;
}

void reset_entries() {
    for (char* b : blocks) free(b);
    blocks.clear();
    input_names.clear();
    last_name.clear();
    last_file = 0;
    block_next = nullptr;
    block_left = 0;
    free(entry_list);
    entry_list = nullptr;
    list_len = list_room = 0;
    head = nullptr;
    list_empty = 1;
    free(idx_key);
    idx_key = nullptr;
}
