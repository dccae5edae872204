// Test support: the transcript held in memory, so that a test can compare what a routine
// wrote to it byte for byte.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/driver.h"

struct test_transcript {
    char* buf = nullptr;
    size_t len = 0;

    void open() { ilg_fp = open_memstream(&buf, &len); }
    void close() {
        if (ilg_fp) fclose(ilg_fp);
        ilg_fp = nullptr;
        free(buf);
        buf = nullptr;
    }
    // What the transcript holds so far; it starts empty again.
    std::string take() {
        fclose(ilg_fp);
        std::string s(buf, len);
        free(buf);
        buf = nullptr;
        open();
        return s;
    }
};
