#pragma once

// Symbolic links standing as a game's list file, for the tests of the window and of the
// command-line tool alike: both must use and refuse exactly the same ones.

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace krt::test {

/// One thing to make under the base folder, which holds the game folder "game/" and a folder
/// "out/" beside it; paths are relative to the base, link texts are written as given.
struct LinkStep {
    enum Kind { Folder, File, Link } kind;
    const char* path;
    const char* text; // File: its content; Link: where the link points
};

struct LinkCase {
    const char* name;
    std::vector<LinkStep> steps;
    /// The file the link at "game/!CL.txt" is read and written through, relative to the base;
    /// nullptr when the link must be refused.
    const char* usedFile;
};

inline constexpr const char* kLinkedClusters = "50.00 50.00 1\r\n";

/// "game/!CL.txt" is the link in every case.
inline std::vector<LinkCase> LinkCases() {
    using S = LinkStep;
    const char* c = kLinkedClusters;
    return {
        {"to a file of the folder",
         {{S::File, "game/real.txt", c}, {S::Link, "game/!CL.txt", "real.txt"}},
         "game/real.txt"},
        {"to a file of a folder below",
         {{S::Folder, "game/sub", ""},
          {S::File, "game/sub/real.txt", c},
          {S::Link, "game/!CL.txt", "sub/real.txt"}},
         "game/sub/real.txt"},
        {"two folders below",
         {{S::Folder, "game/a", ""},
          {S::Folder, "game/a/b", ""},
          {S::File, "game/a/b/real.txt", c},
          {S::Link, "game/!CL.txt", "a/b/real.txt"}},
         "game/a/b/real.txt"},
        {"out and back in",
         {{S::Folder, "game/sub", ""},
          {S::File, "game/sub/real.txt", c},
          {S::Link, "game/!CL.txt", "../game/sub/real.txt"}},
         "game/sub/real.txt"},
        {"a link to a link, both inside",
         {{S::Folder, "game/sub", ""},
          {S::File, "game/sub/real.txt", c},
          {S::Link, "game/sub/hop", "real.txt"},
          {S::Link, "game/!CL.txt", "sub/hop"}},
         "game/sub/real.txt"},
        {"out of the folder",
         {{S::File, "out/real.txt", c}, {S::Link, "game/!CL.txt", "../out/real.txt"}},
         nullptr},
        {"a link inside that leads out",
         {{S::File, "out/real.txt", c},
          {S::Link, "game/hop", "../out/real.txt"},
          {S::Link, "game/!CL.txt", "hop"}},
         nullptr},
        {"through a folder link that leads out",
         {{S::File, "out/real.txt", c},
          {S::Link, "game/sub", "../out"},
          {S::Link, "game/!CL.txt", "sub/real.txt"}},
         nullptr},
        {"dangling", {{S::Link, "game/!CL.txt", "gone.txt"}}, nullptr},
        {"to a folder", {{S::Folder, "game/sub", ""}, {S::Link, "game/!CL.txt", "sub"}}, nullptr},
        {"to itself", {{S::Link, "game/!CL.txt", "!CL.txt"}}, nullptr},
    };
}

/// Makes "game/" and "out/" under `base` (ending in "/") and the case's steps; false when
/// something could not be made.
inline bool MakeLinkCase(const QString& base, const LinkCase& c) {
    if (!QDir().mkpath(base + "game") || !QDir().mkpath(base + "out"))
        return false;
    for (const LinkStep& s : c.steps) {
        const QString path = base + QString::fromUtf8(s.path);
        switch (s.kind) {
        case LinkStep::Folder:
            if (!QDir().mkpath(path))
                return false;
            break;
        case LinkStep::File: {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(s.text) != qint64(std::strlen(s.text)))
                return false;
            break;
        }
        case LinkStep::Link:
            if (::symlink(s.text, QFile::encodeName(path).constData()) != 0)
                return false;
            break;
        }
    }
    return true;
}

} // namespace krt::test
