/*
 * Moves whole files between disk and memory: a read reports one of three outcomes, a write goes to
 * a temporary file that takes the target's place on commit, and the line-list pair only adds the
 * conversion between bytes and lines.
 */
#include "app/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace krt {

FileRead ReadWholeFile(const QString& path) {
    FileRead r;
    QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the link test sends that case on to
    // fail at open, so Missing means no entry at all.
    if (!info.exists() && !info.isSymLink())
        return r;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        r.status = FileRead::Status::Failed;
        r.error = QStringLiteral("Cannot open file %1").arg(path);
        return r;
    }
    QByteArray data = file.readAll();
    // readAll returns what it got even when reading stopped early, so the error state is what
    // tells a short read from a full one.
    if (file.error() != QFileDevice::NoError) {
        r.status = FileRead::Status::Failed;
        r.error = QStringLiteral("Cannot open file %1").arg(path);
        return r;
    }
    r.status = FileRead::Status::Loaded;
    r.bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return r;
}

std::optional<QString> WriteWholeFile(const QString& path, const std::string& bytes,
                                      const char* what) {
    QSaveFile file(path);
    auto failure = [&] { return QStringLiteral("%1 %2").arg(QLatin1String(what), path); };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return failure();
    }
    // Errors of buffered data can first show here; until commit succeeds the target keeps its old
    // content.
    if (!file.commit())
        return failure();
    return std::nullopt;
}

ListRead LoadLineFile(const QString& path) {
    FileRead f = ReadWholeFile(path);
    ListRead r;
    r.status = f.status;
    r.error = f.error;
    if (f.status == FileRead::Status::Loaded)
        r.lines = LinesFromBytes(f.bytes);
    return r;
}

std::optional<QString> SaveLineFile(const QString& path, const LineList& lines) {
    return WriteWholeFile(path, LinesToBytes(lines));
}

} // namespace krt
