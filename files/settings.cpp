/*
 * Moves the parameters between a Settings value and an ini file. One table ties the whole-number
 * entries to their members, and loading and both ways of saving walk it, so they agree on keys and
 * order; the game name, a string, is handled apart. SaveSettings and WriteAboutSection write key
 * by key, while the two WriteSettingsOn functions edit the lines in memory and replace the file
 * once.
 */
#include "files/settings.h"

#include "files/ini_file.h"
#include "files/text_file.h"
#include "text/fields.h"

#include <utility>

namespace krt {

namespace {

// The whole-number entries in file order, with the member each one is kept in.
struct IntEntry {
    const char* section;
    const char* key;
    // A pointer to member lets one loop reach the field in any Settings object.
    std::int32_t Settings::*member;
};

// A new whole-number setting needs a row here, or it is neither loaded nor saved.
constexpr IntEntry IntEntries[] = {
    {"COMMON", "GameSize", &Settings::gameSize},
    {"COMMON", "Races", &Settings::races},
    {"CLASTER", "ClasterSize", &Settings::clasterSize},
    {"CLASTER", "HW", &Settings::hw},
    {"CLASTER", "DW", &Settings::dw},
    {"CLASTER", "Normal", &Settings::normal},
    {"CLASTER", "Big", &Settings::big},
    {"CLASTER", "Super", &Settings::super},
    {"CLASTER", "Rich", &Settings::rich},
    {"CLASTER", "Trash", &Settings::trash},
    {"WORK", "PixPerYe", &Settings::pixPerYe},
    {"WORK", "GridSize", &Settings::gridSize},
};

constexpr std::pair<const char*, const char*> AboutEntries[] = {
    {"About", "Vantor PLUS. RorIzi"}, {"Program", "wKRT.exe"},  {"Version", "1.00  (20.07.2002)"},
    {"Author", AboutAuthor},          {"e-mail", AboutContact},
};

} // namespace

Settings LoadSettings(const QString& iniPath) {
    const Settings defaults;
    Settings s;
    s.gameName = ReadIniString(iniPath, "COMMON", "GameName", defaults.gameName);
    // The fallback is the same member of an untouched Settings, so the table needs no defaults of
    // its own.
    for (const IntEntry& e : IntEntries)
        s.*e.member = ReadIniInt(iniPath, e.section, e.key, defaults.*e.member);
    return s;
}

std::optional<QString> SettingsFileError(const QString& iniPath) {
    FileRead file = ReadWholeFile(iniPath);
    // A missing file is no error here, so a first start without one reports nothing.
    if (file.status == FileRead::Status::Failed)
        return file.error;
    return std::nullopt;
}

std::optional<QString> SaveSettings(const QString& iniPath, const Settings& settings) {
    if (auto err = WriteIniString(iniPath, "COMMON", "GameName", settings.gameName))
        return err;
    // Nothing is rolled back: if writing HW fails, GameName, GameSize, Races and ClasterSize
    // already have their new values.
    for (const IntEntry& e : IntEntries) {
        if (auto err = WriteIniInt(iniPath, e.section, e.key, settings.*e.member))
            return err;
    }
    return std::nullopt;
}

std::optional<QString> WriteAboutSection(const QString& iniPath) {
    for (const auto& [key, value] : AboutEntries) {
        if (auto err = WriteIniString(iniPath, "ABOUT", key, value))
            return err;
    }
    return std::nullopt;
}

namespace {

// Each key by key write reads the file back, but the lines it wrote read back as they were
// written (no line holds a line end), so editing the lines once in memory gives the same bytes.
std::optional<QString> WriteSettingsAtOnce(const QString& iniPath, const Settings& settings,
                                           bool withAbout) {
    const QString error = QStringLiteral("Unable to write to %1").arg(iniPath);
    FileRead file = ReadWholeFile(iniPath);
    // A failed read comes back with empty bytes, so going on would replace the file with these
    // entries alone. A missing file passes this test and is created from empty text.
    if (file.status == FileRead::Status::Failed)
        return error;
    IniText text = IniFromBytes(file.bytes);
    if (withAbout)
        for (const auto& [key, value] : AboutEntries)
            PutIniValue(text.lines, "ABOUT", key, value);
    PutIniValue(text.lines, "COMMON", "GameName", settings.gameName);
    for (const IntEntry& e : IntEntries)
        PutIniValue(text.lines, e.section, e.key, PaddedInt(settings.*e.member, 0));
    if (WriteWholeFile(iniPath, IniToBytes(text), "Unable to write to"))
        return error;
    return std::nullopt;
}

} // namespace

std::optional<QString> WriteSettingsOnClose(const QString& iniPath, const Settings& settings) {
    return WriteSettingsAtOnce(iniPath, settings, true);
}

std::optional<QString> WriteSettingsOnSave(const QString& iniPath, const Settings& settings) {
    return WriteSettingsAtOnce(iniPath, settings, false);
}

} // namespace krt
