#include "app/report_file.h"

#include "app/cp1251.h"
#include "app/text_file.h"
#include "report/report_assembly.h"

namespace krt {

QString ReportFilePath(const QString& appFolder, const std::string& gameName) {
    return appFolder + FromCp1251(ReportFileName(gameName)) + QStringLiteral(".rep");
}

ReportSave SaveReportFile(const QString& appFolder, const std::string& gameName,
                          const LineList& memo) {
    ReportSave save;
    save.path = ReportFilePath(appFolder, gameName);
    // A symbolic link of the report's name is never written through: it may point anywhere.
    save.error =
        WriteWholeFile(save.path, LinesToBytes(memo), "Cannot create file", LinkRule::Refuse);
    return save;
}

} // namespace krt
