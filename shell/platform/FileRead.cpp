/*
 * Reads whole files into strings under a size limit, and checks that a run of records lies inside
 * a file of known size. ReadDataFileQuietly looks first among the files served from memory, then
 * on disk. When it returns nothing, an empty refusal means the file could not be opened or read,
 * and a filled one says why a file that was found is turned down. The served files are one
 * process-wide map, reached only under its mutex.
 */
#include "shell/platform/file_read.h"

#include <cerrno>
#include <limits>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct MemoryFiles {
    std::mutex mutex;
    std::map<std::string, std::string> files;
};

// Never destroyed: loaders may read during static destruction.
MemoryFiles& Served()
{
    static MemoryFiles* served = new MemoryFiles();
    return *served;
}

std::optional<std::string> ServedFile(const char* path)
{
    MemoryFiles& served = Served();
    const std::lock_guard lock(served.mutex);
    // Skips building a std::string key from the path when nothing is served.
    if (served.files.empty()) return std::nullopt;
    const auto found = served.files.find(path);
    if (found == served.files.end()) return std::nullopt;
    return found->second;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads to the end, but never more than limit + 1 bytes: a file that grows
// past its limit while it is read is refused like one that was too large.
bool ReadToEnd(int fd, size_t expected, size_t limit, std::string& bytes)
{
    // The spare byte lets a file of the expected size end without growing the buffer: 100 bytes go
    // into 101, and the next read returns 0. With a limit of 100, a full buffer of 101 bytes
    // proves the file too large.
    bytes.resize(std::min(expected, limit) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit) break;
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return true;
}

std::string TooLargeLine(const char* path, size_t size, size_t limit)
{
    return "  chyba: subor " + std::string(path) + " je prilis velky (" + std::to_string(size) + " B, najviac " +
           std::to_string(limit) + " B)";
}

}  // namespace

std::optional<std::string> ReadDataFileQuietly(const char* path, size_t limit, std::string& refusal)
{
    refusal.clear();
    if (!path) return std::nullopt;
    if (std::optional<std::string> served = ServedFile(path)) {
        if (served->size() <= limit) return served;
        refusal = TooLargeLine(path, served->size(), limit);
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the S_ISREG
    // check then refuses it.
    const FileDescriptor file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode)) {
        refusal = "  chyba: " + std::string(path) + " nie je obycajny subor";
        return std::nullopt;
    }
    const auto claimed = static_cast<size_t>(std::max<off_t>(status.st_size, 0));
    std::string bytes;
    // A file already over the limit is refused below without being read.
    if (claimed <= limit && !ReadToEnd(file.get(), claimed, limit, bytes)) return std::nullopt;
    if (claimed > limit || bytes.size() > limit) {
        refusal = TooLargeLine(path, std::max(claimed, bytes.size()), limit);
        return std::nullopt;
    }
    return bytes;
}

bool SectionFits(int64_t offset, int64_t count, int64_t recordSize, size_t fileSize)
{
    if (offset < 0 || count < 0 || recordSize < 0) return false;
    const auto size = static_cast<int64_t>(std::min<size_t>(fileSize, std::numeric_limits<int64_t>::max()));
    if (offset > size) return false;
    // Dividing avoids an overflow in count * recordSize. With size 100, offset 20 and 16-byte
    // records, 80 / 16 = 5 records fit and a sixth does not.
    return recordSize == 0 || count <= (size - offset) / recordSize;
}

void ServeFileFromMemory(const std::string& path, std::string bytes)
{
    MemoryFiles& served = Served();
    const std::lock_guard lock(served.mutex);
    served.files[path] = std::move(bytes);
}

void StopServingFilesFromMemory()
{
    MemoryFiles& served = Served();
    const std::lock_guard lock(served.mutex);
    served.files.clear();
}

}  // namespace platform
