// Entry point: the command line, the default style file, the phases of a run and its
// closing lines.
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "driver_internal.h"
#include "input/input.h"
#include "output/output.h"
#include "sort/sort.h"
#include "style/style.h"

driver_state ds;

static void close_stream(FILE*& fp) {
    if (fp && fp != stdin && fp != stdout && fp != stderr) fclose(fp);
    fp = nullptr;
}

void close_run_files() {
    close_stream(bs.ind_fp);
    bs.ilg_fp = bs.sty_fp = bs.log_fp = nullptr;
    in.idx_fp = nullptr;
    ds.ilg_file.reset();
    ds.sty_file.reset();
    ds.log_file.reset();
    ds.idx_file.reset();
}

void reset_driver() { ds = driver_state(); }

static const char* const banner_version = "portable version 2.12 [26-May-1993]";

static void banner() {
    progress("This is %s, ", bs.pgm_fn.c_str());
    progress("%s.\n", banner_version);
    ds.banner_due = 0;
}

// One line of --help for each option: the letters, then the long options; a form of ""
// continues the line before, a text of "" puts the text on the next line.
static const char* const option_help[][2] = {
    {"-c", "compress runs of blanks in keys into one space"},
    {"-g", "German ordering: letters before numbers, \"a sorts as ae and so on"},
    {"-i", "read the standard input as well, after the named files"},
    {"-l", "letter ordering: single blanks are ignored when keys are compared"},
    {"-q", "quiet: progress goes to the transcript only"},
    {"-r", "do not merge consecutive pages into ranges"},
    {"-s sty", "read the style file sty"},
    {"-o ind", "write the index to the file ind"},
    {"-t log", "write the transcript to the file log"},
    {"-p num", "start the index on page num, or (any, odd, even) on the page after"},
    {"", "the last page in the typesetter's log, or the next odd or even one"},
    {"--locale=LOCALE", ""},
    {"", "order and group by the rules of a language (fr, de, sv, zh, ja, ...)"},
    {"--strip-markup", ""},
    {"", "sort keys without their markup: \\emph{Zebra} sorts as Zebra"},
    {"--no-strip-markup", ""},
    {"", "sort keys as written, whatever the style file says"},
    {"--split", "write the requests of \\indexentry[NAME] to the index BASE-NAME.ind"},
    {"--strict", "exit with status 2 when a request was rejected or a style error"},
    {"", "or a warning was reported"},
    {"--file-line-error", ""},
    {"", "report each error and warning on the standard error stream as well,"},
    {"", "one line each: FILE:LINE: error: MESSAGE"},
    {"--json", "write the index as a JSON document (BASE.json)"},
    {"--check", "warn of near-duplicate items, cross-references that only refer on"},
    {"", "or refer to each other, long page lists and single sub-items"},
    {"--help", "show this help and exit"},
    {"--version", "show the version and exit"},
    {"--", "every later argument is an input file, even one beginning with -"},
};

static void write_help() {
    puts("Sorts the raw index requests of a document and writes its formatted index.\n");
    write_usage(stdout);
    putchar('\n');
    for (const auto& line : option_help) {
        if (line[1][0])
            printf("  %-9s  %s\n", line[0], line[1]);
        else
            printf("  %s\n", line[0]);  // a form too long for the column: its text follows
    }
    puts("\n"
         "The index goes to the first input's base name with .ind, the transcript to its\n"
         "base name with .ilg; with no input file the standard input is read, the index\n"
         "goes to the standard output and the transcript to the standard error stream.\n"
         "The manual page (man indexer; docs/indexer.1 in the source tree) describes every\n"
         "option, style specifier and message.");
}

// What the command line does after a long option.
enum long_next { NEXT_ARGUMENT, ONLY_FILES, RUN_DONE };

// --help and --version are done once their text has reached the standard output; a closed one
// reaches nothing.
static long_next stdout_written() {
    if (fflush(stdout) != 0 || ferror(stdout) || ds.stdout_closed)
        fatal("Can't write standard output.\n");
    return RUN_DONE;
}

// An argument beginning with "--": never a group of letters, so that the single-letter
// options keep their meaning and every other word is refused whole.
static long_next long_option(const char* arg, int argc, char** argv, int& next) {
    const char* name = arg + 2;
    if (*name == '\0') return ONLY_FILES;
    // --locale=LOCALE or --locale LOCALE, checked at once, before any file is touched
    if (strcmp(name, "locale") == 0 || strncmp(name, "locale=", 7) == 0) {
        const char* value;
        if (name[6] == '=') {
            value = name + 7;
        } else {
            if (next >= argc) fatal("Expected --locale <locale>\n");
            value = argv[next++];
        }
        if (!locale_known(value)) fatal("Unknown locale %s.\n", value);
        bs.cmd_locale = value;
        bs.cmd_locale_given = 1;
        return NEXT_ARGUMENT;
    }
    if (strcmp(name, "strip-markup") == 0 || strcmp(name, "no-strip-markup") == 0) {
        ds.cmd_strip = name[0] != 'n';
        return NEXT_ARGUMENT;
    }
    static const struct {
        const char* name;
        int* flag;
    } switches[] = {
        {"strict", &bs.strict_exit}, {"file-line-error", &bs.file_line_error}, {"json", &bs.json_output},
        {"split", &bs.split_indexes}, {"check", &bs.check_index}};
    for (const auto& sw : switches) {
        if (strcmp(name, sw.name) == 0) {
            *sw.flag = 1;
            return NEXT_ARGUMENT;
        }
    }
    if (strcmp(name, "help") == 0) {
        write_help();
        return stdout_written();
    }
    if (strcmp(name, "version") == 0) {
        printf("indexer %s\n", INDEXER_VERSION);
        printf("This is %s, %s.\n", bs.pgm_fn.c_str(), banner_version);
        return stdout_written();
    }
    fatal("Unknown option %s.\n", arg);
}

// The locale of the run is fixed once the style file is read and before any request is: every
// entry's texts get their classes by it. Its name was known when it was read, so a locale that
// ICU cannot open now would leave the run in byte order without a word: it ends the run.
static void open_locale() {
    const std::string& locale = bs.cmd_locale_given ? bs.cmd_locale : sp.sort_locale;
    if (!locale_none(locale.c_str()) && !collate_open(locale.c_str()))
        fatal("Can't open locale %s.\n", locale.c_str());
    bs.strip_keys = ds.cmd_strip >= 0 ? ds.cmd_strip : sp.strip_markup != 0;
}

// The locale in force, as ICU names it, and where it was asked for: a user sees that the phone
// book order was taken, or that --locale won over the style file.
static void note_locale() {
    if (!bs.locale_sort) return;
    const std::string& locale = bs.cmd_locale_given ? bs.cmd_locale : sp.sort_locale;
    std::string id = locale_id(locale.c_str());
    if (bs.cmd_locale_given)
        progress("Locale %s from --locale.\n", id.c_str());
    else
        progress("Locale %s from sort_locale in %s.\n", id.c_str(), bs.sty_fn.c_str());
}

// The standard input as an input, after the named files or on its own.
static void read_stdin(int sty_open, int ind_given, int ilg_given, int files_named) {
    in.idx_fn = "stdin";
    in.idx_fp = stdin;
    if (!files_named) {
        create_outputs(ind_given, ilg_given);
        if (sty_open) read_sty();
        if (bs.german_sort && sp.idx_quote == '"')
            fatal("Option -g ignored, quote character must be different from '%c'.\n", '"');
        open_locale();
    }
    if (ds.banner_due) banner();
    read_idx();
    bs.fn_no++;
}

void run_phases(int stdin_wanted, int sty_open, int ind_given, int ilg_given, int log_wanted) {
    if (stdin_wanted || bs.fn_no < 0) note_input(fileno(stdin));
    if (bs.fn_no < 0) {
        // No log can be read without an input file, so a parity word gives no starting page.
        if (log_wanted) bs.init_page = 0;
        read_stdin(sty_open, ind_given, ilg_given, 0);
        ds.split_base = without_extension(bs.ind_fn);
        return;
    }
    open_outputs(ds.inputs[0], ind_given, ilg_given, log_wanted);
    ds.split_base = ind_given ? without_extension(bs.ind_fn) : ds.base_fn;
    banner();
    if (sty_open) read_sty();
    if (bs.german_sort && sp.idx_quote == '"')
        fatal("Option -g invalid, quote character must be different from '%c'.\n", '"');
    open_locale();
    read_idx();
    for (int i = 1; i <= bs.fn_no; i++) {
        find_idx(ds.inputs[i], 1);
        read_idx();
    }
    if (stdin_wanted) read_stdin(sty_open, ind_given, ilg_given, 1);
}

// Flushes and closes an output stream, through its handle where the driver holds one (never
// the standard error stream); a failure means the file is not what the run wrote.
static void close_output(FILE*& fp, const char* msg, const std::string& fn,
                         file_ptr* file = nullptr) {
    if (!fp) return;
    int bad = fflush(fp) != 0 || ferror(fp);
    FILE* f = fp;
    fp = nullptr;
    if (file && file->get() == f) file->release();
    // a standard stream stays open: the index and the transcript may both be written to it
    if (f != stderr && f != stdout && fclose(f) != 0) bad = 1;
    if (bad) fatal(msg, fn.c_str());
}

static void check_output(FILE* fp, const char* msg, const std::string& fn) {
    if (fp && (fflush(fp) != 0 || ferror(fp) || (fp == stdout && ds.stdout_closed)))
        fatal(msg, fn.c_str());
}

// The index of a complete run takes the place of the old one.
// With --split the index is only completed here: every index of the run takes its place at
// the end, once all are written.
static void commit_output() {
    if (!(bs.split_indexes ? finish_index(bs.ind_fp) : commit_index(bs.ind_fp)))
        fatal("Can't write output index file %s.\n", bs.ind_fn.c_str());
}

// A run under --strict that ends with status 2 leaves every index written beside its old one
// as it was (or absent), so that a build tool finds it out of date again and fails again. The
// indexes written as they are made, on a standard stream or in place, are written all the same.
static bool strict_failed() { return bs.strict_exit && bs.diag_count > 0; }

// The closing line of one index: its last one kept, or what was written.
static void index_line(const std::string& fn, bool kept, bool written) {
    if (kept)
        progress("Index not written in %s (--strict).\n", fn.c_str());
    else if (written)
        progress("Output written in %s.\n", fn.c_str());
    else
        progress("Nothing written in %s.\n", fn.c_str());
}

// The index of a run of one index, complete: in its place, or dropped after a strict failure.
static void close_index(bool written) {
    bool kept = strict_failed() && index_beside(bs.ind_fp);
    if (kept) {
        keep_last_indexes();
        bs.ind_fp = nullptr;
    } else {
        commit_output();
    }
    index_line(bs.ind_fn, kept, written);
}

// The sorted, grouped index of the table idx_key, written to ind_fp.
static void write_index() {
    sort_idx();
    gen_ind();
    check_output(bs.ind_fp, "Can't write output index file %s.\n", bs.ind_fn);
}

// With --split, each index in turn as a run of its own would write it: the requests without a
// name to the index file of the run, then each named index to its own file, every one of which
// is checked before the first is written. Under --strict a later index's warning fails the run
// and so keeps the earlier indexes too: their closing lines wait until the last is written.
static void write_indexes() {
    std::vector<std::string> files(in.index_names.size());
    for (size_t k = 1; k < files.size(); k++) {
        files[k] = index_file_name(in.index_names[k]);
        refuse_index_file(files[k]);
    }
    if (bs.idx_gt > 0) note_locale();
    struct index_done {
        std::string fn;
        bool beside;
        bool written;
    };
    std::vector<index_done> done;
    // the run's own index, once written (commit_output closes one written beside its file)
    FILE* run_fp = nullptr;
    std::string run_fn = bs.ind_fn;
    for (size_t k = 0; k < files.size(); k++) {
        if (k > 0) {
            bs.ind_fn = files[k];
            if (!(bs.ind_fp = open_index(bs.ind_fn)))
                fatal("Can't create output index file %s.\n", bs.ind_fn.c_str());
            reset_output();
        }
        bs.idx_gt = make_index_table(static_cast<uint32_t>(k));
        bool written = bs.idx_gt >= 1;
        if (written) write_index();
        bool beside = index_beside(bs.ind_fp);
        commit_output();
        if (bs.strict_exit)
            done.push_back({bs.ind_fn, beside, written});
        else
            index_line(bs.ind_fn, false, written);
        if (k == 0) run_fp = bs.ind_fp;
        if (k > 0) close_output(bs.ind_fp, "Can't write output index file %s.\n", bs.ind_fn);
    }
    bs.ind_fp = run_fp;
    bs.ind_fn = run_fn;
    bool kept = strict_failed();
    if (kept) {
        keep_last_indexes();
    } else {
        std::string failed = put_indexes();
        if (!failed.empty()) fatal("Can't write output index file %s.\n", failed.c_str());
    }
    for (const index_done& d : done) index_line(d.fn, kept && d.beside, d.written);
}

int driver_main(int argc, char** argv) {
    // Every container and string of the run allocates through operator new: its failure ends the
    // run like every other failed allocation, never as an uncaught exception.
    std::set_new_handler(out_of_core_new);
#ifdef M_MMAP_THRESHOLD
    // Every large table gets pages of its own, which go back to the system when it is freed:
    // the phases free one table before they make the next, and the peak is the sum of the
    // tables held at once, not of every table made. (The library would otherwise raise the
    // threshold past the size of each table freed and keep the next ones in its heap.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // A file size limit fails the write that passes it, which the run reports, instead of
    // killing the process without a word.
    signal(SIGXFSZ, SIG_IGN);
    guard_standard_streams();
    const char* arg0 = argc > 0 && argv[0] ? argv[0] : "";
    const char* slash = strrchr(arg0, '/');
    bs.pgm_fn = slash ? slash + 1 : arg0;
    bs.path = path_from_environment();

    int stdin_wanted = 0, sty_open = 0, ind_given = 0, ilg_given = 0, log_wanted = 0;
    int only_files = 0;  // after "--"
    int next = 1;        // the next argument not yet consumed
    while (next < argc) {
        char* arg = argv[next++];
        if (arg[0] != '-' || only_files) {
            if (bs.fn_no + 1 >= FILES_MAX) fatal("Too many input files (max %d).\n", FILES_MAX);
            find_idx(arg, 0);
            ds.inputs[++bs.fn_no] = arg;
            continue;
        }
        if (arg[1] == '\0') break;
        if (arg[1] == '-') {
            long_next then = long_option(arg, argc, argv, next);
            if (then == RUN_DONE) return 0;
            if (then == ONLY_FILES) only_files = 1;
            continue;
        }
        for (const char* p = arg + 1; *p; p++) {
            switch (*p) {
            case 'c': bs.compress_blanks = 1; break;
            case 'g': bs.german_sort = 1; break;
            case 'i': stdin_wanted = 1; break;
            case 'l': bs.letter_ordering = 1; break;
            case 'q': bs.verbose = 0; break;
            case 'r': bs.merge_page = 0; break;
            case 'o':
                if (next >= argc) fatal("Expected -o <ind>\n");
                bs.ind_fn = argv[next++];
                ind_given = 1;
                break;
            case 't':
                if (next >= argc) fatal("Expected -t <logfile>\n");
                bs.ilg_fn = argv[next++];
                ilg_given = 1;
                break;
            case 'p': {
                if (next >= argc) fatal("Expected -p <num>\n");
                bs.pageno = argv[next++];
                bs.init_page = 1;
                int word = bs.pageno == "even" ? 2 : bs.pageno == "odd" ? 1 : bs.pageno == "any" ? 0 : -1;
                if (word >= 0) {
                    bs.even_odd = word;
                    log_wanted = 1;
                }
                break;
            }
            case 's':
                if (next >= argc) fatal("Expected -s <stylefile>\n");
                find_sty(argv[next++]);
                sty_open = 1;
                break;
            default:
                fatal("Unknown option -%c.\n", *p);
            }
        }
    }

    if (bs.split_indexes && bs.fn_no < 0 && !ind_given)
        fatal("Option --split invalid, the index goes to the standard output.\n");

    if (bs.fn_no == 0 && !sty_open) {
        std::string kst = ds.base_fn + ".kst";
        if (access(kst.c_str(), R_OK) == 0) {
            find_sty(kst.c_str());
            sty_open = 1;
        }
    }

    run_phases(stdin_wanted, sty_open, ind_given, ilg_given, log_wanted);

    bs.idx_gt = bs.idx_tt - bs.idx_et;
    if (bs.fn_no > 0)
        progress("Overall %d files read (%lld entries accepted, %lld rejected).\n", bs.fn_no + 1, bs.idx_gt,
                 bs.idx_et);
    // two spellings of one word are one item of every index
    if (bs.strip_keys && bs.idx_gt > 0) join_spellings();
    if (bs.split_indexes) {
        write_indexes();
    } else if (bs.idx_gt < 1) {
        close_index(false);
    } else {
        make_table(true);
        note_locale();
        write_index();
        close_index(true);
    }
    progress("Transcript written in %s.\n", bs.ilg_fn.c_str());
    close_output(bs.ind_fp, "Can't write output index file %s.\n", bs.ind_fn);
    close_output(bs.ilg_fp, "Can't write transcript file %s.\n", bs.ilg_fn, &ds.ilg_file);
    return bs.strict_exit && bs.diag_count > 0 ? 2 : 0;
}
