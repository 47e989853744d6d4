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
    out.count_ = static_cast<std::size_t>(lines_.count());
    out.textBytes_ = lines_.textBytes();
    out.lengths_.reserve(out.count_ + out.count_ / 4);
    z_stream z{};
    // Level 1: a quarter of the bytes of planet lines at some 100 MB/s; higher levels save
    // little more for several times the time.
    if (deflateInit(&z, 1) != Z_OK)
        return std::nullopt;
    // The lines go in a block at a time, gathered from wherever they stand in their buffer. The
    // output fills blocks of its own (of the size from which the heap maps a block on its own
    // and gives it back when freed): a buffer of the worst-case size would cost as much memory
    // again as the lines themselves while it lasts, and one buffer grown as it fills would be
    // copied on each growth and once more when shrunk to its size.
    constexpr std::size_t inBlock = std::size_t{256} << 10;
    constexpr std::size_t outBlock = std::size_t{4} << 20;
    std::string in;
    in.reserve(inBlock);
    int status = Z_OK;
    auto feed = [&](int flush) {
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        do {
            if (out.blocks_.empty() || z.avail_out == 0) {
                std::string& block = out.blocks_.emplace_back();
                block.resize(outBlock);
                z.next_out = reinterpret_cast<Bytef*>(block.data());
                z.avail_out = static_cast<uInt>(outBlock);
            }
            status = deflate(&z, flush);
        } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        in.clear();
    };
    for (const std::string_view line : lines_) {
        // A line longer than a block goes in in pieces of a block.
        for (std::size_t at = 0; at < line.size() && status == Z_OK;) {
            const std::size_t n = std::min(line.size() - at, inBlock - in.size());
            in.append(line, at, n);
            at += n;
            if (in.size() == inBlock)
                feed(Z_NO_FLUSH);
        }
        for (std::size_t length = line.size();; length >>= 7) {
            const auto low = static_cast<unsigned char>(length & 0x7F);
            if (length < 0x80) {
                out.lengths_.push_back(static_cast<char>(low));
                break;
            }
            out.lengths_.push_back(static_cast<char>(low | 0x80));
        }
    }
    if (status == Z_OK)
        feed(Z_FINISH);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    std::string& last = out.blocks_.back();
    last.resize(outBlock - z.avail_out);
    last.shrink_to_fit();
    out.lengths_.shrink_to_fit();
    out.blocks_.shrink_to_fit();
    out.held_ = out.lengths_.capacity() + out.blocks_.capacity() * sizeof(std::string);
    for (const std::string& block : out.blocks_)
        out.held_ += block.capacity();
    return out;
}

LineList PackedLines::unpack() const {
    if (!deflated_)
        return lines_;
    std::vector<std::size_t> ends;
    ends.reserve(count_);
    std::size_t end = 0;
    for (std::size_t at = 0; at < lengths_.size();) {
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<unsigned char>(lengths_[at++]);
            length |= static_cast<std::size_t>(b & 0x7F) << shift;
            if (b < 0x80)
                break;
        }
        end += length;
        ends.push_back(end);
    }
    std::string inflated(textBytes_, '\0');
    z_stream z{};
    // The stream is our own, so it only fails for want of memory.
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    // zlib counts the room for its output in 32 bits: it is handed a gigabyte at a time.
    std::size_t given = 0;
    auto giveRoom = [&] {
        const std::size_t n = std::min(inflated.size() - given, std::size_t{1} << 30);
        z.next_out = reinterpret_cast<Bytef*>(inflated.data() + given);
        z.avail_out = static_cast<uInt>(n);
        given += n;
    };
    giveRoom();
    int status = Z_OK;
    for (const std::string& block : blocks_) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = static_cast<uInt>(block.size());
        for (;;) {
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_BUF_ERROR)
                break;
            if (z.avail_out == 0 && given < inflated.size()) {
                giveRoom();
            } else if (z.avail_in == 0) {
                break; // on to the next block
            } else if (status == Z_BUF_ERROR || z.avail_out == 0) {
                status = Z_DATA_ERROR; // no way on, or more bytes than the lines had
                break;
            }
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    const bool whole = status == Z_STREAM_END && z.avail_out == 0 && given == inflated.size();
    inflateEnd(&z);
    if (!whole || end != inflated.size())
        throw std::bad_alloc();
    return LineList::Adopt(std::move(inflated), ends);
}

} // namespace krt
