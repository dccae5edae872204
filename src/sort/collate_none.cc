// The locale mode of a program built without ICU: no locale opens, so the texts keep the order
// of their bytes and every key is in no letter group.
#ifndef INDEXER_ICU

#include <cstring>
#include <functional>
#include <vector>

#include "base/base.h"
#include "sort_internal.h"

sort_state so;

void reset_sort() { so = sort_state(); }

int collate_open(const char*) { return 0; }

void collate_close() { bs.locale_sort = 0; }

int collate_order(const char* s, const char* t, int) {
    int r = strcmp(s, t);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void collate_key(const char* s, int, std::string& key) { key = s; }

void collate_key_secondary(const char* s, std::string& key) { key = s; }

void collate_key_head(const char* s, int, char* head, size_t n) {
    size_t len = strlen(s);
    if (len > n) len = n;
    memcpy(head, s, len);
    memset(head + len, 0, n + 1 - len);
}

int keyed_bucket() { return -1; }

letter_group collate_group(const char*, int) { return letter_group{-1, 0}; }

void ordered_buckets(size_t n, const std::function<const char*(size_t)>&,
                     const std::function<int32_t&(size_t)>& bucket, int) {
    for (size_t i = 0; i < n; i++) bucket(i) = -1;
}

void keep_first_buckets(std::vector<int32_t>& buckets) { so.first_buckets.swap(buckets); }

letter_group first_level_group(uint32_t, const char*) { return letter_group{-1, 0}; }

std::string group_heading(const letter_group&, int) { return std::string(); }

#endif
