// The download: a resource's bytes streamed from its file, with the content type they show.
#include "Answers.hpp"
#include "ContentTypes.hpp"
#include "Handlers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DornavelService {

namespace {

constexpr std::size_t DownloadChunkSize = 256 * 1024;

// An open file that the answer's content provider reads from, closed with the answer.
struct OpenFile {
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() { close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

}  // namespace

void AnswerResourceDownload(Exchange& exchange)
{
    const std::string path = exchange.storage.ResourcePath(exchange.id);
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        AnswerError(exchange.response, 404, "no resource " + exchange.id);
        return;
    }
    auto file = std::make_shared<OpenFile>(fd);
    struct stat status = {};
    if (fstat(fd, &status) != 0) {
        AnswerError(exchange.response, 404, "no resource " + exchange.id);
        return;
    }
    // Streamed from the file piece by piece, never held whole; a picture named as one, so that a
    // page can show it.
    auto chunk = std::make_shared<std::vector<char>>(DownloadChunkSize);
    exchange.response.status = 200;
    exchange.response.set_content_provider(
        std::size_t(status.st_size), SniffFileContentType(fd),
        [file, chunk](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            const ssize_t count = pread(file->fd, chunk->data(), std::min(length, chunk->size()), off_t(offset));
            return count > 0 && sink.write(chunk->data(), std::size_t(count));
        });
}

}  // namespace DornavelService
