// The game archive: its entries, their bytes, the manifest's sums, and a write that fails.

#include "files/journal_file.h"
#include "games/game_archive.h"
#include "tests/files/file_bytes.h"
#include "tests/files/file_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>
#include <zip.h>

namespace {

using krt::test::Slurp;
using krt::test::Spit;

/// Every entry of a zip file with its bytes, read back through libzip.
std::map<std::string, std::string> ReadZip(const QString& path) {
    std::map<std::string, std::string> out;
    int error = 0;
    // ZIP_CHECKCONS has libzip run extra consistency checks while opening, so a damaged archive,
    // like an absent one, comes back as an empty map and fails the entry count in the test.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        // An entry gets into the map only when its full size was read; a short read leaves the
        // name out, and the test then reports that entry as missing.
        if (f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size))
            out[st.name] = bytes;
        if (f)
            zip_fclose(f);
    }
    zip_close(z);
    return out;
}

TEST(Manifest, ReadsBackWhatItWritesEscapingOddNames) {
    const std::vector<krt::ManifestEntry> entries = {
        {"!CL.txt", std::string(64, 'a')},
        {"back\\slash.rep", std::string(64, 'b')},
        {"two\nlines.rep", std::string(64, 'c')},
    };
    const std::string text = krt::ManifestText(entries);
    // 74 is the whole first line: 64 hex digits, two spaces, the 7 characters of !CL.txt and the
    // line end.
    EXPECT_EQ(text.substr(0, 74), std::string(64, 'a') + "  !CL.txt\n");
    // The backslash in the name is doubled, and one more backslash at the start of the line marks
    // the name as escaped, as sha256sum does.
    EXPECT_NE(text.find("\\" + std::string(64, 'b') + "  back\\\\slash.rep\n"), std::string::npos);
    EXPECT_EQ(krt::ParseManifest(text), entries);
    // Two sums of the wrong length, then an escaped line with a short sum and no name.
    for (const char* bad : {"xyz  name\n", "0123  name\n", "\\aaaa\n"})
        EXPECT_FALSE(krt::ParseManifest(bad)) << bad;
    EXPECT_FALSE(krt::ParseManifest(std::string(64, 'a') + "  ../up\n")) << "a name with a folder";
}

class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        // The slash at the end lets the tests append a file name directly, and norvik3 is the
        // folder name expected in front of each archive entry.
        game = dir.path() + "/norvik3/";
        ASSERT_TRUE(QDir().mkpath(game));
        Spit(game + "!CL.txt", "50.00 50.00 1\r\n");
        Spit(game + "!PL.txt", std::string(20000, 'p') + "\r\n");
        Spit(game + "wKRT.ini", "[COMMON]\r\nGameName=norvik3\r\n");
        Spit(game + "norvik3.rep", "report\r\n");
        Spit(game + "first name.rep", "an earlier report\r\n");
        Spit(game + krt::JournalFile::FileName, "journal\r\n");
        // The program and a foreign file lie beside the six game files to show that the archive
        // leaves both out.
        Spit(game + "wKRT", "the program");
        Spit(game + "notes.txt", "not the game's");
    }
    QTemporaryDir dir;
    QString game;
};

TEST_F(Archive, HoldsTheGameFilesAndTheirSumsUnderTheGamesFolderName) {
    const QString zip = dir.path() + "/norvik3.zip";
    const krt::ArchiveResult r = krt::ArchiveGame(game, zip);
    ASSERT_FALSE(r.error) << r.error->toStdString();
    const QStringList names = {"!CL.txt",      "!PL.txt",        "wKRT.ini",
                               "wKRT.journal", "first name.rep", "norvik3.rep"};
    QStringList expected;
    for (const QString& n : names)
        expected << "norvik3/" + n;
    expected << "norvik3/SHA256SUMS";
    // Compared as a list, so the order counts too, with the sums last.
    EXPECT_EQ(r.entries, expected);

    const auto entries = ReadZip(zip);
    // Six game files and the manifest; wKRT and notes.txt would make it nine.
    ASSERT_EQ(entries.size(), 7u);
    std::vector<krt::ManifestEntry> sums;
    for (const QString& n : names) {
        const std::string entry = ("norvik3/" + n).toStdString();
        ASSERT_TRUE(entries.count(entry)) << entry;
        EXPECT_EQ(entries.at(entry), Slurp(game + n)) << entry;
        // Summed from the files on disk, not from the archive, so the manifest is held against the
        // source.
        sums.push_back({n.toStdString(), krt::Sha256Hex(Slurp(game + n))});
    }
    EXPECT_EQ(krt::ParseManifest(entries.at("norvik3/SHA256SUMS")), sums);
    // Hidden files are listed too, so a temporary file left beside the archive would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"norvik3.zip"}));
}

TEST_F(Archive, AFailedWriteLeavesTheOldArchiveAndNoFolderWithoutAGameGivesOne) {
    const QString zip = dir.path() + "/kept.zip";
    Spit(zip, "the old archive");
    for (krt::test::FullAt at :
         {krt::test::FullAt::FirstByte, krt::test::FullAt::Middle, krt::test::FullAt::Flush}) {
        // Each pass gets a new fault. The seam is declared after it and so is destroyed first, and
        // the checks after the loop run without either.
        krt::test::DiskFull full(at, 100);
        krt::ScopedWriteCalls seam(full);
        const krt::ArchiveResult r = krt::ArchiveGame(game, zip);
        EXPECT_EQ(r.error.value_or(""), "Cannot create file " + zip) << krt::test::FullAtName(at);
        EXPECT_TRUE(r.entries.isEmpty());
    }
    EXPECT_EQ(Slurp(zip), "the old archive");
    // This must come before link.zip is made, because QDir::Files lists links to files as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kept.zip"}));

    // Never through a symbolic link.
    const QString link = dir.path() + "/link.zip";
    ASSERT_EQ(::symlink(QFile::encodeName(zip).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_EQ(krt::ArchiveGame(game, link).error.value_or(""), "Cannot create file " + link);
    EXPECT_EQ(Slurp(zip), "the old archive");

    const QString empty = dir.path() + "/empty/";
    ASSERT_TRUE(QDir().mkpath(empty));
    Spit(empty + "notes.txt", "x");
    EXPECT_EQ(krt::ArchiveGame(empty, dir.path() + "/e.zip").error.value_or(""),
              "no game files in " + empty);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/e.zip"));
}

} // namespace
