#include "text/packed_lines.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace krt {

PackedLines::PackedLines(const LineList& list, std::size_t from, std::size_t to) {
    std::size_t size = 0;
    for (std::size_t i = from; i < to; ++i)
        size += list.get(static_cast<int>(i)).size();
    bytes_.reserve(size);
    ends_.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        bytes_ += list.get(static_cast<int>(i));
        ends_.push_back(bytes_.size());
    }
}

PackedLines::PackedLines(const PackedLines& other, std::size_t from, std::size_t to) {
    if (from >= to)
        return;
    const std::size_t start = from == 0 ? 0 : other.ends_[from - 1];
    bytes_.assign(other.bytes_, start, other.ends_[to - 1] - start);
    ends_.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        ends_.push_back(other.ends_[i] - start);
}

std::optional<PackedLines> PackedLines::deflatedCopy() const {
    if (deflated_)
        return *this;
    PackedLines out;
    z_stream z{};
    // Level 1: a quarter of the bytes of planet lines at some 100 MB/s; higher levels save
    // little more for several times the time.
    if (deflateInit(&z, 1) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes_.data()));
    z.avail_in = 0;
    std::size_t in = 0;
    // The output grows a block at a time: a buffer of the worst-case size would cost as much
    // memory again as the lines themselves while it lasts.
    constexpr std::size_t block = std::size_t{256} << 10;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0 && in < bytes_.size()) {
            const std::size_t n = std::min(bytes_.size() - in, std::size_t{1} << 30);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes_.data() + in));
            z.avail_in = static_cast<uInt>(n);
            in += n;
        }
        const std::size_t had = out.bytes_.size();
        out.bytes_.resize(had + block);
        z.next_out = reinterpret_cast<Bytef*>(out.bytes_.data() + had);
        z.avail_out = static_cast<uInt>(block);
        status = deflate(&z, in == bytes_.size() ? Z_FINISH : Z_NO_FLUSH);
        out.bytes_.resize(had + block - z.avail_out);
        if (status == Z_BUF_ERROR) // no progress possible: more output room comes next round
            status = Z_OK;
    }
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.bytes_.shrink_to_fit();
    out.ends_ = ends_;
    out.deflated_ = true;
    return out;
}

LineList PackedLines::unpack() const {
    std::string inflated;
    if (deflated_) {
        uLongf length = ends_.empty() ? 0 : static_cast<uLongf>(ends_.back());
        inflated.resize(length);
        // The stream is our own, so it only fails for want of memory.
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                       reinterpret_cast<const Bytef*>(bytes_.data()),
                       static_cast<uLong>(bytes_.size())) != Z_OK ||
            length != inflated.size())
            throw std::bad_alloc();
    }
    const std::string_view all = deflated_ ? std::string_view(inflated) : std::string_view(bytes_);
    LineList lines;
    lines.reserve(size(), all.size());
    std::size_t from = 0;
    for (const std::size_t end : ends_) {
        lines.add(all.substr(from, end - from));
        from = end;
    }
    return lines;
}

} // namespace krt
