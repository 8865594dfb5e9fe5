/*
 * Creates files that never replace an existing one, and reports failures as text.
 * WriteTemporaryFile tries numbered names through WriteNewFile until one is free, and the caller
 * then renames the result into place. The reason for a failure travels in errno, so cleanup in
 * between must preserve it.
 */
#include "shell/SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace fs = std::filesystem;

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteNewFile(const fs::path& path, std::string_view bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    // write may take only part of the buffer, so the loop resumes after the bytes already
    // accepted.
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        written += size_t(n);
    }
    const bool synced = fsync(fd) == 0;
    const int saved = errno;
    const bool closed = close(fd) == 0;
    // A failed fsync is the error to report, even if close then sets another.
    errno = synced ? errno : saved;
    return synced && closed;
}

std::string MakeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // The folder's actual state decides, not the error code; lstat doesn't follow a link, so a
    // link to a folder is refused.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return folder.string() + " is not a folder that can be made" + (error ? ": " + error.message() : "");
    return "";
}

std::string WriteTemporaryFile(const fs::path& folder, const std::string& stem, std::string_view bytes,
                               fs::path& written)
{
    for (int attempt = 0;; ++attempt) {
        // Stem "save" in process 42 gives "save42-0", then "save42-1" if that name is taken.
        written = folder / (stem + std::to_string(getpid()) + "-" + std::to_string(attempt));
        if (WriteNewFile(written, bytes)) return "";
        const std::string why = ErrnoText(written.string());
        if (errno != EEXIST) {
            unlink(written.c_str());  // ours, written in part
            return why;
        }
        if (attempt >= 100) return why;  // another file of that name: not ours to remove
    }
}

}  // namespace shell
