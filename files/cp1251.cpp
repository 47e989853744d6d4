/*
 * Converts text with Qt's named codec, making a new converter for each call so that no state
 * carries over.
 */
#include "files/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace krt {

namespace {
constexpr const char* kCodec = "windows-1251";
} // namespace

bool Cp1251Available() {
    // Both directions are tested here because the conversions below do not check their converters.
    QStringDecoder dec(kCodec);
    QStringEncoder enc(kCodec);
    return dec.isValid() && enc.isValid();
}

QString FromCp1251(std::string_view bytes) {
    QStringDecoder dec(kCodec);
    return dec.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToCp1251(const QString& text) {
    QStringEncoder enc(kCodec);
    QByteArray out = enc.encode(text);
    // A real 0x1A in the text also becomes "?".
    std::string bytes(out.constData(), static_cast<std::size_t>(out.size()));
    // ICU writes its substitution character 0x1A for what the code page lacks.
    std::replace(bytes.begin(), bytes.end(), '\x1A', '?');
    return bytes;
}

} // namespace krt
