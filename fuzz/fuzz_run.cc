// Fuzz target: a whole run on an arbitrary raw index file, style file, log and option set,
// made twice; both runs must end the same way and write the same indexes and transcript, and
// with --check the same indexes as a run without it. A further run writes the index as JSON:
// it must end as the others did, with a well-formed document in UTF-8 where they wrote an index.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "tests/harness.h"

namespace {

std::string dir;

void write_file(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

std::string read_file(const std::string& name) {
    std::string s;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return "(none)";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

struct outcome {
    int status;
    std::string ind, ilg;
    std::map<std::string, std::string> named;  // the indexes of --split, by file name
};

// The files of the named indexes a run left, doc-NAME.ind; with remove set they go.
std::map<std::string, std::string> named_indexes(bool remove) {
    std::map<std::string, std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) abort();
    while (dirent* e = readdir(d)) {
        if (strncmp(e->d_name, "doc-", 4) != 0) continue;
        std::string fn = dir + "/" + e->d_name;
        if (remove)
            unlink(fn.c_str());
        else
            files[e->d_name] = read_file(fn);
    }
    closedir(d);
    return files;
}

outcome run(std::vector<std::string> args) {
    reset_all();
    fatal_hook = throw_fatal_exit;
    unlink((dir + "/doc.ind").c_str());
    unlink((dir + "/doc.ilg").c_str());
    named_indexes(true);
    outcome o;
    o.status = run_caught(args);
    close_run_files();
    o.ind = read_file(dir + "/doc.ind");
    o.ilg = read_file(dir + "/doc.ilg");
    o.named = named_indexes(false);
    return o;
}

// Whether a JSON index is well formed as far as its bytes tell: brackets and braces nested and
// closed, strings closed, no control character inside one, every byte part of a well-formed
// UTF-8 character.
bool json_well_formed(const std::string& s) {
    std::vector<char> open;
    bool in_string = false;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = utf8_char_len(s.c_str() + i);
            if (n < 2) return false;
            i += n;
            continue;
        }
        i++;
        if (in_string) {
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i == s.size()) return false;
                i++;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            open.push_back(static_cast<char>(c == '[' ? ']' : '}'));
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back() != static_cast<char>(c)) return false;
            open.pop_back();
        }
    }
    return !in_string && open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/indexer-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir = tmpl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // the first byte picks the single-letter options, the second the long ones
    uint8_t opts = data[0], long_opts = data[1];
    data += 2;
    size -= 2;
    // Up to three pieces separated by 0xff bytes: the last is the raw index; with two or
    // more, the first is the style file; with three, the middle one is the log.
    std::vector<std::pair<const uint8_t*, size_t>> pieces;
    size_t start = 0;
    for (size_t i = 0; i < size && pieces.size() < 2; i++) {
        if (data[i] == 0xff) {
            pieces.push_back({data + start, i - start});
            start = i + 1;
        }
    }
    pieces.push_back({data + start, size - start});
    std::pair<const uint8_t*, size_t> none = {data, 0};
    auto raw = pieces.back();
    auto style = pieces.size() > 1 ? pieces[0] : none;
    auto log = pieces.size() > 2 ? pieces[1] : none;
    // Filing rules drawn by the option byte, before the style's own (which may hold more):
    // a rule of each kind, and collation rules, which a locale then takes.
    static const char* const rules[] = {
        "sort_rule \"^(The|A|An) \" \"\"\n",
        "sort_rule \"^Mc\" \"Mac\"\n",
        "sort_subrule \"^(of|in|and) \" \"\"\n",
        "sort_rule \"(.)(.)\" \"$2$1\"\n",
        "sort_rule \"^(a+)+$\" \"z\"\n",
        "sort_rule \"x*\" \"-\"\n",
        "sort_tailoring \"&D < \xc3\xb0 <<< \xc3\x90\"\n",
        "sort_rule \"^\" \"\"\n",
    };
    std::string style_text;
    if (long_opts & 4)
        for (int k = 0; k < 8; k++)
            if ((long_opts >> 3 | opts << 5) & (1 << k)) style_text += rules[k];
    style_text.append(reinterpret_cast<const char*>(style.first), style.second);
    write_file(dir + "/doc.ist", reinterpret_cast<const uint8_t*>(style_text.data()),
               style_text.size());
    write_file(dir + "/doc.log", log.first, log.second);
    write_file(dir + "/doc.idx", raw.first, raw.second);
    std::vector<std::string> args = {"indexer", "-q"};
    if (opts & 1) args.push_back("-c");
    if (opts & 2) args.push_back("-g");
    if (opts & 4) args.push_back("-l");
    if (opts & 8) args.push_back("-r");
    if ((opts & 16) || (long_opts & 4)) {
        args.push_back("-s");
        args.push_back(dir + "/doc.ist");
    }
    static const char* const pages[] = {"any", "odd", "even", "23"};
    if (opts & 32) {
        args.push_back("-p");
        args.push_back(pages[(opts >> 6) & 3]);
    }
    if (long_opts & 1) args.push_back("--strip-markup");
    if (long_opts & 2) args.push_back("--split");
    if ((long_opts & 4) && (long_opts & 128)) args.push_back("--locale=en");
    // the bit that picks a starting page is free when -p is not drawn
    bool check = !(opts & 32) && (opts & 64);
    if (check) args.push_back("--check");
    args.push_back(dir + "/doc.idx");

    outcome a = run(args);
    outcome b = run(args);
    if (a.status != b.status || a.ind != b.ind || a.ilg != b.ilg || a.named != b.named)
        __builtin_trap();

    // --check only warns: without it the run ends the same way and writes the same indexes
    if (check) {
        std::vector<std::string> plain = args;
        plain.erase(plain.end() - 2);
        outcome p = run(plain);
        if (p.status != a.status || p.ind != a.ind || p.named != a.named) __builtin_trap();
    }

    // the JSON index under the same name, so that the run reads and writes the same files
    args.insert(args.end() - 1, {"--json", "-o", dir + "/doc.ind"});
    outcome j = run(args);
    if (j.status != a.status || j.ind.empty() != a.ind.empty()) __builtin_trap();
    if (!j.ind.empty() && j.ind != "(none)" && !json_well_formed(j.ind)) __builtin_trap();
    return 0;
}
