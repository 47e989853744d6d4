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
    save.error = WriteWholeFile(save.path, LinesToBytes(memo));
    return save;
}

} // namespace krt
