#include "text/packed_lines.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace krt {

PackedLines::PackedLines(const LineList& list, std::size_t from, std::size_t to) {
    if (from == 0 && to == static_cast<std::size_t>(list.count())) {
        lines_ = list;
        return;
    }
    std::size_t size = 0;
    for (std::size_t i = from; i < to; ++i)
        size += list.get(static_cast<int>(i)).size();
    lines_.reserve(to - from, size);
    for (std::size_t i = from; i < to; ++i)
        lines_.add(list.get(static_cast<int>(i)));
}

PackedLines::PackedLines(const PackedLines& other, std::size_t from, std::size_t to)
    : PackedLines(other.lines_, from, std::max(from, to)) {}

std::optional<PackedLines> PackedLines::deflatedCopy() const {
    if (deflated_)
        return *this;
    PackedLines out;
    out.deflated_ = true;
    out.ends_.reserve(static_cast<std::size_t>(lines_.count()));
    z_stream z{};
    // Level 1: a quarter of the bytes of planet lines at some 100 MB/s; higher levels save
    // little more for several times the time.
    if (deflateInit(&z, 1) != Z_OK)
        return std::nullopt;
    // The lines go in a block at a time, gathered from wherever they stand in their buffer; the
    // output grows a block at a time, as a buffer of the worst-case size would cost as much memory
    // again as the lines themselves while it lasts.
    constexpr std::size_t block = std::size_t{256} << 10;
    std::string in;
    in.reserve(block);
    std::size_t total = 0;
    int status = Z_OK;
    auto feed = [&](int flush) {
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        do {
            const std::size_t had = out.bytes_.size();
            out.bytes_.resize(had + block);
            z.next_out = reinterpret_cast<Bytef*>(out.bytes_.data() + had);
            z.avail_out = static_cast<uInt>(block);
            status = deflate(&z, flush);
            out.bytes_.resize(had + block - z.avail_out);
        } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        in.clear();
    };
    for (const std::string_view line : lines_) {
        // A line longer than a block goes in in pieces of a block.
        for (std::size_t at = 0; at < line.size() && status == Z_OK;) {
            const std::size_t n = std::min(line.size() - at, block - in.size());
            in.append(line, at, n);
            at += n;
            if (in.size() == block)
                feed(Z_NO_FLUSH);
        }
        total += line.size();
        out.ends_.push_back(total);
    }
    if (status == Z_OK)
        feed(Z_FINISH);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.bytes_.shrink_to_fit();
    return out;
}

LineList PackedLines::unpack() const {
    if (!deflated_)
        return lines_;
    std::string inflated;
    uLongf length = ends_.empty() ? 0 : static_cast<uLongf>(ends_.back());
    inflated.resize(length);
    // The stream is our own, so it only fails for want of memory.
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                   reinterpret_cast<const Bytef*>(bytes_.data()),
                   static_cast<uLong>(bytes_.size())) != Z_OK ||
        length != inflated.size())
        throw std::bad_alloc();
    return LineList::Adopt(std::move(inflated), ends_);
}

} // namespace krt
