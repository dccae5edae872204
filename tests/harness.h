// Test support for the unit tests, the fuzz targets and the benchmark: the whole system put
// back to its start in one call, and the transcript and output index held in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "driver/driver.h"
#include "input/input.h"
#include "output/output.h"
#include "style/style.h"

// Every subsystem back to its start values, in the order their state depends on: the driver
// with the shared settings first, the style before the input (reset_input reads the page
// compositor), the writer last. Progress stays off the standard error stream.
inline void reset_all() {
    reset_driver();
    reset_style();
    reset_input();
    reset_output();
    verbose = 0;
}

// A stream whose bytes stay in memory.
struct memory_stream {
    char* buf = nullptr;
    size_t len = 0;
    size_t taken = 0;
    FILE* fp = nullptr;

    FILE* open() {
        close();
        fp = open_memstream(&buf, &len);
        return fp;
    }
    // Everything written so far.
    std::string text() {
        if (fp) fflush(fp);
        return buf ? std::string(buf, len) : std::string();
    }
    // What was written since the last take.
    std::string take() {
        std::string s = text();
        s.erase(0, taken);
        taken = len;
        return s;
    }
    void close() {
        if (fp) fclose(fp);
        fp = nullptr;
        free(buf);
        buf = nullptr;
        len = taken = 0;
    }
    ~memory_stream() { close(); }
};

// The transcript and the output index of a test run. open() points ilg_fp and ind_fp at them;
// close() forgets the streams again.
struct test_run {
    memory_stream ilg;
    memory_stream ind;

    void open() {
        close();
        ilg_fp = ilg.open();
        ind_fp = ind.open();
    }
    void close() {
        if (ilg_fp && ilg_fp == ilg.fp) ilg_fp = nullptr;
        if (ind_fp && ind_fp == ind.fp) ind_fp = nullptr;
        ilg.close();
        ind.close();
    }
    ~test_run() { close(); }
};

// A file holding the bytes, read from its start; the caller closes it.
inline FILE* file_of(const std::string& bytes) {
    FILE* fp = tmpfile();
    if (fp) {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        rewind(fp);
    }
    return fp;
}
