#pragma once

// Whole-file bytes for the file tests, read and written directly (not through the program's
// own file layer, which is what the tests check).

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace krt::test {

/// The file's bytes, or "<unreadable>" when it cannot be opened.
inline std::string Slurp(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

/// Replaces the file with `bytes`.
inline void Spit(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace krt::test
