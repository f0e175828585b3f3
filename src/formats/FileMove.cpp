#include "FileMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool Fail(std::string& error, const std::string& from, const std::string& to, int reason) {
    error = "Can't move " + from + " to " + to + ": " +
            (reason == EEXIST ? std::string("a file of that name is already there")
                              : std::string(std::strerror(reason)));
    return false;
}

// Puts `from` at `to` on one file system; errno tells why not.
bool Rename(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: a hard link refuses to replace as well.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool CopyAll(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return ::fsync(out) == 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return false;
            done += put;
        }
    }
}

// Copies `from` to a temporary file in the folder of `to`, then renames it into place.
bool CopyAcross(const std::string& from, const std::string& to, bool replace) {
    Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) return false;
    if (!replace && ::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    std::string temporary = to + ".partXXXXXX";
    Descriptor out{::mkstemp(temporary.data())};
    if (out.fd < 0) return false;
    bool ok = ::fchmod(out.fd, info.st_mode & 07777) == 0 && CopyAll(in.fd, out.fd);
    int reason = errno;
    if (::close(out.fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    out.fd = -1;
    if (ok && !Rename(temporary, to, replace)) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    ::unlink(from.c_str());  // the file is complete at `to`; a leftover original harms nothing
    return true;
}

}  // namespace

bool MoveFile(const std::string& from, const std::string& to, bool replace, std::string& error) {
    std::error_code ec;
    if (std::filesystem::equivalent(from, to, ec)) return true;
    if (Rename(from, to, replace)) return true;
    if (errno != EXDEV) return Fail(error, from, to, errno);
    if (CopyAcross(from, to, replace)) return true;
    return Fail(error, from, to, errno);
}
