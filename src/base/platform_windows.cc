// The system calls of Windows: pages from the virtual memory calls, files through the C
// runtime's descriptors and their identities from the file's handle, the index replaced by one
// move.
#ifdef _WIN32

#define _CRT_RAND_S
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform.h"

size_t sys_page_size() {
    static const size_t page = [] {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        return si.dwPageSize > 0 ? static_cast<size_t>(si.dwPageSize) : size_t(4096);
    }();
    return page;
}

void* sys_map(size_t len) { return VirtualAlloc(nullptr, len, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

// Pages never move here (sys_moves_pages), so no room is ever made again in place.
bool sys_map_at(void*, size_t) { return false; }

void sys_unmap(void* map, size_t) { VirtualFree(map, 0, MEM_RELEASE); }

// The tail's memory goes back; its addresses stay the mapping's until it is given back whole.
void sys_unmap_tail(void* at, size_t len) { VirtualFree(at, len, MEM_DECOMMIT); }

bool sys_moves_pages() { return false; }
bool sys_move_pages(void*, size_t, void*) { return false; }
void* sys_remap(void*, size_t, size_t) { return nullptr; }
void sys_populate(void*, size_t) {}

const char* sys_program_short_name() { return "indexer"; }

std::string program_name(const char* arg0) {
    std::string name = arg0;
    name.erase(0, name_start(name));
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

bool sys_random(void* buf, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        unsigned int r;
        if (rand_s(&r) != 0) return false;
        size_t k = n < sizeof r ? n : sizeof r;
        memcpy(p, &r, k);
        p += k;
        n -= k;
    }
    return true;
}

void sys_start_run() {
    // Every file and stream reads and writes its bytes as they are: a line ends in a line feed
    // alone, as on every other system, and a carriage return in the input is read as one.
    _fmode = _O_BINARY;
    for (int fd = 0; fd <= 2; fd++) _setmode(fd, _O_BINARY);
}

// A file's identity is its volume's serial number and its index there, which every name of it
// shares; a device such as NUL has none and is not regular.
static bool handle_info(HANDLE h, sys_file_info& info) {
    info = sys_file_info();
    DWORD type = GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return false;
    if (type != FILE_TYPE_DISK) return true;
    BY_HANDLE_FILE_INFORMATION fi;
    if (!GetFileInformationByHandle(h, &fi)) return false;
    info.directory = (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.regular = !info.directory;
    info.dev = fi.dwVolumeSerialNumber;
    info.ino = (static_cast<unsigned long long>(fi.nFileIndexHigh) << 32) | fi.nFileIndexLow;
    info.links = fi.nNumberOfLinks;
    info.size = (static_cast<long long>(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow;
    info.mode = (fi.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return true;
}

bool sys_stat(const char* fn, sys_file_info& info) {
    // opened for its attributes alone, sharing everything, so that it is never in the way
    HANDLE h = CreateFileA(fn, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = handle_info(h, info);
    CloseHandle(h);
    return ok;
}

bool sys_fstat(int fd, sys_file_info& info) {
    intptr_t h = _get_osfhandle(fd);
    return h != -1 && handle_info(reinterpret_cast<HANDLE>(h), info);
}

// Links are not followed by name here: the system follows them on opening.
bool sys_link_target(const std::string&, std::string&) { return false; }

bool sys_readable(const char* fn) { return _access(fn, 4) == 0; }

int sys_open_for_write(const char* fn, bool create) {
    return _open(fn, _O_WRONLY | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT : 0),
                 _S_IREAD | _S_IWRITE);
}

int sys_make_temp(std::string& tmpl) {
    // a name found free may be taken before it is made: another one is tried
    for (int tries = 0; tries < 100; tries++) {
        std::string name = tmpl;
        if (_mktemp_s(&name[0], name.size() + 1) != 0) return -1;
        // shared for deletion, so that a run that fails with the file still open removes it
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            if (e == ERROR_FILE_EXISTS) continue;
            errno = e == ERROR_FILENAME_EXCED_RANGE                        ? ENAMETOOLONG
                    : e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? ENOSPC
                    : e == ERROR_NOT_ENOUGH_MEMORY                         ? ENOMEM
                                                                           : EACCES;
            return -1;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(h);
            DeleteFileA(name.c_str());
            return -1;
        }
        tmpl = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool sys_out_of_room(int error) { return error == ENOSPC; }

// The new file beside the old one has the folder's permissions, as the old one had.
void sys_take_over(int, const sys_file_info&, int) {}

bool sys_reserve(int, long long) { return true; }

int sys_truncate(int fd, long long size) { return _chsize_s(fd, size) == 0 ? 0 : -1; }

long long sys_write(int fd, const char* buf, size_t n) {
    return _write(fd, buf, static_cast<unsigned>(n));
}

FILE* sys_fdopen_write(int fd) { return _fdopen(fd, "wb"); }

FILE* sys_cookie_stream(void*, sys_write_fn, sys_close_fn) {
    errno = ENOSYS;
    return nullptr;
}

int sys_close(int fd) { return _close(fd); }

void sys_unlink(const char* fn) { _unlink(fn); }

bool sys_replace_file(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

long sys_name_max(const char*) { return 255; }

size_t sys_path_max() { return MAX_PATH; }

bool sys_fd_closed(int fd) { return _get_osfhandle(fd) == -1; }

void sys_open_null(int fd) {
    int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
    }
}

int sys_seek(FILE* fp, long long pos, int whence) { return _fseeki64(fp, pos, whence); }

long long sys_tell(FILE* fp) { return _ftelli64(fp); }

// Windows ends a process from outside by Ctrl-C and Ctrl-Break, which the C runtime gives as
// SIGINT and SIGBREAK, and by SIGTERM where the runtime raises it; nothing holds them off, so
// their handler runs on a thread of its own, reading a list that is changed only a whole item
// at a time.
void sys_catch_ending_signals(void (*handler)(int)) {
    static int caught = 0;
    if (caught) return;
    caught = 1;
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) {
        void (*was)(int) = signal(sig, handler);
        if (was == SIG_IGN) signal(sig, SIG_IGN);
    }
}

void sys_hold_ending_signals() {}
void sys_release_ending_signals() {}

#endif
