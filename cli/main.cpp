// wkrt-cli: the game's commands over a game folder, without a window.

#include "cli/commands.h"

#include <QFile>
#include <QtGlobal>
#include <cstdio>
#include <new>

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The tool reads, rebuilds and writes lists of a hundred thousand lines in one go, and fresh
// memory in small pages (a fault for every 4 KiB) costs it more than that work itself. So the
// heap takes its address space at once and asks for huge pages there, keeps what is freed for
// the next allocation, and holds the large buffers too (up to 32 MiB each).
void HeapInHugePages() {
#if defined(__linux__) && defined(__GLIBC__)
    constexpr int reserve = 1 << 30;
    constexpr std::size_t block = std::size_t{16} << 20;
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, reserve);
    mallopt(M_TOP_PAD, reserve);
    // More than the heap has left, so that it grows now, by the block and the reserve.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* first = std::malloc(block);
    const auto at = reinterpret_cast<std::uintptr_t>(first);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Only a heap that grew at its break around the block (not another allocator's memory).
    if (first && end > before && at + block <= end) {
        const std::uintptr_t from = (at + huge - 1) & ~(huge - 1);
        if (end > from)
            madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
    }
    std::free(first);
#endif
}

// Qt's own notes (a missing XDG_RUNTIME_DIR, a font it stands in for, ...) tell a user of the
// tool nothing they can act on, so they stay out of its stderr, which carries only the tool's
// own messages. Critical and fatal messages still go out as Qt writes them.
QtMessageHandler qtDefault = nullptr;

void QtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtDefault(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // The usage text needs nothing of Qt nor the heap set-up: it is printed first.
    if (argc >= 2 && krt::cli::IsHelpOption(argv[1])) {
        std::fputs(krt::cli::UsageText().c_str(), stdout);
        std::fputc('\n', stdout);
        return krt::cli::ExitDone;
    }
    HeapInHugePages();
    qtDefault = qInstallMessageHandler(QtMessages);
    try {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QFile::decodeName(argv[i]);
        return krt::cli::RunCommandLine(args, {stdout, stderr});
    } catch (const std::bad_alloc&) {
        // Every file is replaced atomically, so one that was being written when the memory ran
        // out is still the old one; a command never leaves a half-written file.
        std::fputs("wkrt-cli: out of memory; the files not written yet are as they were\n", stderr);
        return krt::cli::ExitFailed;
    }
}
