#pragma once

// The one boundary between the core's Windows-1251 bytes and the widgets' Unicode.

#include <QString>
#include <string>
#include <string_view>

namespace krt {

/// True when Qt's "windows-1251" converter (ICU-backed) is available in both directions.
bool Cp1251Available();
/// Windows-1251 bytes to Unicode.
QString FromCp1251(std::string_view bytes);
/// Unicode to Windows-1251 bytes; a character the code page lacks becomes "?".
std::string ToCp1251(const QString& text);

} // namespace krt
