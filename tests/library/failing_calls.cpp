/*
 * Replaces file system calls in the test program with wrappers that find the C library's own
 * function through dlsym(RTLD_NEXT) and pass each call on, unless an armed FailingCalls lists a
 * Failure for it. Arming stores a heap Armed in one atomic pointer that every wrapper reads, and
 * the destructor swaps it back to null and deletes it, after which every call goes straight
 * through. Hit counts each call of a kind while armed and matches it against the failures in list
 * order, marking each one that fires so that an afterwards failure can follow it. Partial pread
 * and pwrite failures leave a flag or an errno in Armed that the next call of that kind uses up.
 */
#include "failing_calls.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <iterator>
#include <utility>

namespace quarnel::testing {
namespace {

struct Armed {
    // happened starts as one false per failure, so its indices line up with failures.
    explicit Armed(std::vector<Failure> list) : failures(std::move(list)), happened(failures.size()) {}
    std::vector<Failure> failures;
    std::vector<bool> happened; // by each of them
    // One counter per Call, indexed by the enum's value.
    int counts[std::size(kEveryCall)] = {};
    int next_write_error = 0; // left by a write that failed partly
    bool next_read_ends = false; // left by a read that failed partly
    std::string regular_at;
};

// Null while nothing is armed; the wrappers then only pass calls on.
std::atomic<Armed*> armed{nullptr};

// The C library's own function of that name; the first argument only gives its type.
template <typename Function>
Function Next(Function, const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The failure that hits this call, counted; nullptr when it goes through.
const Failure* Hit(Call call) {
    Armed* state = armed.load();
    if (state == nullptr) return nullptr;
    // Counted before matching, so failed calls count too, and nth 1 is the first call of its kind
    // since arming.
    const int nth = ++state->counts[static_cast<int>(call)];
    // The first matching failure in list order wins. With {Pwrite, nth 3} then {Fsync,
    // afterwards}, the third pwrite fails, and from then on every fsync fails. An afterwards
    // failure at index 0 has nothing before it and never fires.
    for (std::size_t i = 0; i < state->failures.size(); ++i) {
        const Failure& failure = state->failures[i];
        if (failure.call != call) continue;
        if (failure.afterwards ? i > 0 && state->happened[i - 1] : failure.nth == nth) {
            state->happened[i] = true;
            return &failure;
        }
    }
    return nullptr;
}

// Whether this call fails; errno then says why.
bool Fails(Call call) {
    const Failure* failure = Hit(call);
    if (failure == nullptr) return false;
    errno = failure->error;
    return true;
}

} // namespace

FailingCalls::FailingCalls(std::vector<Failure> failures) { armed.store(new Armed(std::move(failures))); }

FailingCalls::~FailingCalls() { delete armed.exchange(nullptr); }

// Only valid while a FailingCalls is armed.
int FailingCalls::count(Call call) const { return armed.load()->counts[static_cast<int>(call)]; }

void FailingCalls::seeRegularFileAt(const std::string& path) { armed.load()->regular_at = path; }

} // namespace quarnel::testing

using quarnel::testing::Call;
using quarnel::testing::Fails;
using quarnel::testing::Next;

extern "C" {

int open(const char* path, int flags, ...) {
    // Looked up once, on the first call.
    static const auto real = Next(&::open, "open");
    mode_t mode = 0;
    // The mode argument exists only with O_CREAT or O_TMPFILE, and reading an absent variadic
    // argument is undefined. O_TMPFILE is tested for all its bits because it shares a bit with
    // O_DIRECTORY.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // O_TMPFILE without O_CREAT counts as Open.
    if (Fails((flags & O_CREAT) != 0 ? Call::Create : Call::Open)) return -1;
    return real(path, flags, mode);
}

int stat(const char* path, struct stat* info) noexcept {
    static const auto real = Next(&::stat, "stat");
    const int result = real(path, info);
    quarnel::testing::Armed* state = quarnel::testing::armed.load();
    // The path is compared as a string, not resolved, and the type bits change only on success.
    // Stat calls are never failed or counted.
    if (result == 0 && state != nullptr && !state->regular_at.empty() && state->regular_at == path)
        info->st_mode = (info->st_mode & ~S_IFMT) | S_IFREG;
    return result;
}

ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    static const auto real = Next(&::pread, "pread");
    quarnel::testing::Armed* state = quarnel::testing::armed.load();
    // Set by a partial read: this read reports end of file without reading and consumes no
    // Failure.
    if (state != nullptr && std::exchange(state->next_read_ends, false)) {
        ++state->counts[static_cast<int>(Call::Pread)];
        return 0;
    }
    const quarnel::testing::Failure* failure = quarnel::testing::Hit(Call::Pread);
    if (failure == nullptr) return real(fd, buffer, n, offset);
    if (!failure->partly) {
        errno = failure->error;
        return -1;
    }
    const ssize_t got = real(fd, buffer, n, offset);
    // Errors, 0 and 1 byte are returned whole, and no end is flagged.
    if (got < 2) return got;
    state->next_read_ends = true;
    // A read of 4097 bytes reports 2048.
    return got / 2;
}

ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
    static const auto real = Next(&::pwrite, "pwrite");
    quarnel::testing::Armed* state = quarnel::testing::armed.load();
    if (state != nullptr && state->next_write_error != 0) {
        ++state->counts[static_cast<int>(Call::Pwrite)];
        errno = std::exchange(state->next_write_error, 0);
        return -1;
    }
    const quarnel::testing::Failure* failure = quarnel::testing::Hit(Call::Pwrite);
    if (failure == nullptr) return real(fd, buffer, n, offset);
    // A write of fewer than 2 bytes cannot be split, so it fails whole.
    if (!failure->partly || n < 2) {
        errno = failure->error;
        return -1;
    }
    state->next_write_error = failure->error;
    // For n 7, 3 bytes are written, and the next pwrite fails with this error.
    return real(fd, buffer, n / 2, offset);
}

int ftruncate(int fd, off_t length) noexcept {
    static const auto real = Next(&::ftruncate, "ftruncate");
    return Fails(Call::Ftruncate) ? -1 : real(fd, length);
}

int fsync(int fd) {
    static const auto real = Next(&::fsync, "fsync");
    return Fails(Call::Fsync) ? -1 : real(fd);
}

int fchmod(int fd, mode_t mode) noexcept {
    static const auto real = Next(&::fchmod, "fchmod");
    return Fails(Call::Fchmod) ? -1 : real(fd, mode);
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = Next(&::rename, "rename");
    return Fails(Call::Rename) ? -1 : real(from, to);
}

ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
    static const auto real = Next(&::flistxattr, "flistxattr");
    return Fails(Call::Flistxattr) ? -1 : real(fd, list, size);
}

} // extern "C"
