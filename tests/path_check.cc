// Runs drawn from seeds, each on every path the processor has: the index, the transcript, every
// other file, the standard streams and the exit status must be those of the general path.
//
//   path_check [--from SEED] [--cases N] [--seconds S] [--keep DIR] [--write DIR]
//
// runs the cases of seeds SEED, SEED + 1, ... until N of them have run or S seconds have passed,
// whichever comes first (by default 1, 2000 cases, no bound on the time). A case whose outputs
// differ is written to DIR/seed-N (args, doc.idx, doc.ist, doc.log), which is path-check-failures
// by default, and the run exits with status 1. With --write, the cases are only written to
// DIR/seed-N, to be run by another program.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/path_gen.h"

namespace {

// The parts of two outcomes that differ, named.
std::string differences(const gen::outcome& a, const gen::outcome& b) {
    std::string d;
    if (a.status != b.status)
        d += " status " + std::to_string(a.status) + " against " + std::to_string(b.status);
    if (a.out != b.out) d += " stdout";
    if (a.err != b.err) d += " stderr";
    for (const auto& f : a.files) {
        auto g = b.files.find(f.first);
        if (g == b.files.end() || g->second != f.second) d += " " + f.first;
    }
    for (const auto& f : b.files)
        if (!a.files.count(f.first)) d += " " + f.first + " (only there)";
    return d;
}

void keep_case(const std::string& dir, uint64_t seed, const gen::run_case& c) {
    std::string at = dir + "/seed-" + std::to_string(seed);
    mkdir(dir.c_str(), 0777);
    mkdir(at.c_str(), 0777);
    std::string args;
    for (const std::string& o : c.options) args += o + "\n";
    write_whole_file(at + "/args", args + "doc.idx\n");
    write_whole_file(at + "/doc.idx", c.raw);
    if (!c.style.empty()) write_whole_file(at + "/doc.ist", c.style);
    if (!c.log.empty()) write_whole_file(at + "/doc.log", c.log);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t from = 1, cases = 2000;
    double seconds = 0;
    std::string keep = "path-check-failures", only_write;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--from")) from = strtoull(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--cases")) cases = strtoull(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--seconds")) seconds = atof(argv[i + 1]);
        else if (!strcmp(argv[i], "--keep")) keep = argv[i + 1];
        else if (!strcmp(argv[i], "--write")) only_write = argv[i + 1];
        else {
            fprintf(stderr, "path_check: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 2;
    if (keep[0] != '/') keep = std::string(cwd) + "/" + keep;
    if (!only_write.empty()) {
        for (uint64_t seed = from; seed < from + cases; seed++)
            keep_case(only_write, seed, gen::make_case(seed));
        return 0;
    }
    unsetenv("INDEXSTYLE");
    scratch_dir work;
    if (!work.enter()) return 2;

    std::vector<code_path> paths;
    std::string names;
    for (int p = PATH_PORTABLE; p < PATH_COUNT; p++)
        if (path_available(code_path(p))) {
            paths.push_back(code_path(p));
            names += std::string(" ") + path_name(code_path(p));
        } else {
            printf("path_check: this processor has no %s: its path is left out\n",
                   path_name(code_path(p)));
        }

    auto start = std::chrono::steady_clock::now();
    uint64_t done = 0, failed = 0, styled = 0, runs = 0;
    std::set<std::vector<std::string>> settings;
    for (uint64_t seed = from; done < cases; seed++) {
        double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 0 && spent >= seconds) break;
        gen::run_case c = gen::make_case(seed);
        gen::write_case(c);
        gen::outcome general = gen::run_on(c, PATH_GENERAL);
        runs++;
        for (code_path p : paths) {
            gen::outcome o = gen::run_on(c, p);
            runs++;
            if (o == general) continue;
            printf("seed %llu, path %s: differs from the general path in%s\n",
                   static_cast<unsigned long long>(seed), path_name(p),
                   differences(general, o).c_str());
            keep_case(keep, seed, c);
            failed++;
        }
        unlink("doc.ist");
        unlink("doc.log");
        done++;
        styled += !c.style.empty();
        settings.insert(c.options);
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("path_check: %llu cases from seed %llu (%llu with a style file, %zu option sets), "
           "each on the general path and%s: %llu runs in %.1f s, %llu differing\n",
           static_cast<unsigned long long>(done), static_cast<unsigned long long>(from),
           static_cast<unsigned long long>(styled), settings.size(), names.c_str(),
           static_cast<unsigned long long>(runs), spent, static_cast<unsigned long long>(failed));
    work.leave();
    return failed ? 1 : 0;
}
