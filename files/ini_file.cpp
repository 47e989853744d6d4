/*
 * Serves single settings by loading and parsing the whole file on every call, keeping nothing in
 * between. A write changes the parsed lines and replaces the file with them; the integer functions
 * use the same lookup and write path.
 */
#include "files/ini_file.h"

#include "files/text_file.h"
#include "text/fields.h"

namespace krt {

namespace {

QString WriteError(const QString& path) {
    return QStringLiteral("Unable to write to %1").arg(path);
}

} // namespace

std::string ReadIniString(const QString& path, std::string_view section, std::string_view key,
                          std::string_view def) {
    FileRead file = ReadWholeFile(path);
    if (file.status == FileRead::Status::Loaded) {
        // The test is for a key that was found, not for text in it, so `def` does not replace a
        // stored empty value.
        if (auto value = FindIniValue(IniFromBytes(file.bytes).lines, section, key))
            return *value;
    }
    return TrimBlanks(def);
}

std::optional<QString> WriteIniString(const QString& path, std::string_view section,
                                      std::string_view key, std::string_view value) {
    FileRead file = ReadWholeFile(path);
    // Writing over a file we could not read would throw its content away.
    if (file.status == FileRead::Status::Failed)
        return WriteError(path);
    // A missing file passes the check above and starts from empty text, which is how it gets
    // created.
    IniText text = IniFromBytes(file.bytes);
    // When the value cannot be put in, the function returns before the file is touched.
    if (!PutIniValue(text.lines, section, key, value))
        return WriteError(path);
    if (WriteWholeFile(path, IniToBytes(text), "Unable to write to"))
        return WriteError(path);
    return std::nullopt;
}

std::int32_t ReadIniInt(const QString& path, std::string_view section, std::string_view key,
                        std::int32_t def) {
    FileRead file = ReadWholeFile(path);
    if (file.status != FileRead::Status::Loaded)
        return def;
    auto value = FindIniValue(IniFromBytes(file.bytes).lines, section, key);
    return value ? TextToInt(*value, def) : def;
}

std::optional<QString> WriteIniInt(const QString& path, std::string_view section,
                                   std::string_view key, std::int32_t value) {
    return WriteIniString(path, section, key, PaddedInt(value, 0));
}

} // namespace krt
