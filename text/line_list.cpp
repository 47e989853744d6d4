#include "text/line_list.h"

#include <cstring>

namespace krt {

namespace {

// The lines of a container of strings or views, with room for all of them made first.
template <class Lines> LineList ListOf(const Lines& lines) {
    std::size_t bytes = 0;
    for (std::string_view line : lines)
        bytes += line.size();
    LineList list;
    list.reserve(lines.size(), bytes);
    for (std::string_view line : lines)
        list.add(line);
    return list;
}

} // namespace

LineList::LineList(std::initializer_list<std::string_view> lines) : LineList(ListOf(lines)) {}

LineList::LineList(const std::vector<std::string>& lines) : LineList(ListOf(lines)) {}

void LineList::put(int i, std::string_view line) {
    const auto kept = ownKeeping();
    Data& d = *data_;
    std::string& bytes = *d.bytes;
    Span& s = d.spans[static_cast<std::size_t>(i)];
    d.used -= s.size;
    d.used += line.size();
    if (line.size() <= s.size && !d.overlapping) {
        // In place; the new text may be a view of this very buffer, even of the line itself.
        std::memmove(bytes.data() + s.from, line.data(), line.size());
        s.size = line.size();
    } else {
        const std::size_t from = bytes.size();
        bytes.append(line); // copes with a view of this buffer
        s = {from, line.size()};
    }
    compactIfSparse();
}

void LineList::remove(int i) {
    Data& d = own();
    d.used -= d.spans[static_cast<std::size_t>(i)].size;
    d.spans.erase(d.spans.begin() + i);
    compactIfSparse();
}

void LineList::append(const LineList& other) {
    if (empty())
        *this = other; // shares
    else
        replace(count(), 0, other);
}

void LineList::replace(int at, int count, const LineList& incoming) {
    const LineList from = incoming; // keeps the lines while they are copied, even from this list
    Data& d = ownBytes();
    std::string& bytes = *d.bytes;
    const auto first = d.spans.begin() + at;
    const auto last = first + count;
    for (auto it = first; it != last; ++it)
        d.used -= it->size;
    // The incoming bytes go to the end of the buffer, their spans where the old ones were.
    std::vector<Span> added;
    added.reserve(static_cast<std::size_t>(from.count()));
    bytes.reserve(bytes.size() + from.textBytes());
    for (std::size_t k = 0; k < static_cast<std::size_t>(from.count()); ++k) {
        const std::string_view line = from.at(k);
        added.push_back({bytes.size(), line.size()});
        bytes.append(line);
    }
    d.used += from.textBytes();
    const auto tail = d.spans.erase(first, last);
    d.spans.insert(tail, added.begin(), added.end());
    compactIfSparse();
}

LineList LineList::Adopt(std::string bytes, const std::vector<std::size_t>& ends) {
    LineList list;
    if (ends.empty())
        return list;
    auto d = std::make_shared<Data>();
    d->spans.reserve(ends.size());
    std::size_t from = 0;
    for (const std::size_t end : ends) {
        d->spans.push_back({from, end - from});
        from = end;
    }
    d->used = from;
    *d->bytes = std::move(bytes);
    list.data_ = std::move(d);
    return list;
}

LineList LineList::OverBufferOf(const LineList& other) {
    LineList list;
    if (other.data_)
        list.data_ = std::make_shared<Data>(other.data_->bytes, 0, true);
    return list;
}

std::vector<std::string> LineList::toStrings() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count()));
    for (const std::string_view line : *this)
        out.emplace_back(line);
    return out;
}

void LineList::detach() {
    auto fresh = std::make_shared<Data>();
    if (data_) {
        // The live lines only, in their order: a copy leaves the dead bytes behind.
        std::string& bytes = *fresh->bytes;
        const std::string& old = *data_->bytes;
        bytes.reserve(textBytes());
        fresh->spans.reserve(data_->spans.size());
        for (const Span& s : data_->spans) {
            fresh->spans.push_back({bytes.size(), s.size});
            bytes.append(old, s.from, s.size);
        }
        fresh->used = bytes.size();
    }
    data_ = std::move(fresh);
}

void LineList::compactIfSparse() {
    // Small lists and lists with few dead bytes are left alone: the copy would cost more than
    // the bytes it gives back. Bytes of a buffer that other lists share count as dead here too:
    // the copy is this list's own, and the shared buffer stays with the others.
    constexpr std::size_t kMinUnused = 64 * 1024;
    Data& d = *data_;
    const std::size_t size = d.bytes->size();
    const std::size_t unused = size > d.used ? size - d.used : 0;
    if (unused < kMinUnused || unused * 2 < size)
        return;
    auto bytes = std::make_shared<std::string>();
    bytes->reserve(d.used);
    for (Span& s : d.spans) {
        const std::size_t from = bytes->size();
        bytes->append(*d.bytes, s.from, s.size);
        s.from = from;
    }
    d.bytes = std::move(bytes);
    d.overlapping = false;
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.count() != b.count())
        return false;
    if (a.sharesWith(b))
        return true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(a.count()); ++k)
        if (a.at(k) != b.at(k))
            return false;
    return true;
}

LineList LinesFromBytes(std::string_view bytes) {
    // The bytes are copied whole and the lines point into the copy: the line ends between them
    // are bytes no line points to. Line ends are found with memchr, which looks at many bytes
    // a step; the nearer of the next CR and the next LF ends the line.
    LineList list;
    if (bytes.empty())
        return list;
    auto d = std::make_shared<LineList::Data>();
    d->bytes->assign(bytes);
    const char* const base = d->bytes->data();
    const char* const end = base + d->bytes->size();
    auto next = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* start = base;
    const char* cr = next(base, '\r');
    const char* lf = next(base, '\n');
    while (start != end) {
        const char* stop = cr < lf ? cr : lf;
        d->spans.push_back(
            {static_cast<std::size_t>(start - base), static_cast<std::size_t>(stop - start)});
        if (stop == end)
            break;
        start = stop + 1;
        if (*stop == '\r' && start != end && *start == '\n')
            ++start;
        if (cr < start)
            cr = next(start, '\r');
        if (lf < start)
            lf = next(start, '\n');
    }
    for (const LineList::Span& span : d->spans)
        d->used += span.size;
    list.data_ = std::move(d);
    return list;
}

std::string LinesToBytes(const LineList& list) {
    std::string out;
    out.reserve(list.textBytes() + 2 * static_cast<std::size_t>(list.count()));
    for (std::string_view line : list) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace krt
