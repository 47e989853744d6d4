/*
 * Works out where a game's report belongs and writes the memo's lines there. The overload that
 * takes a game name packs its arguments into a GameReport and calls the other one, so both save by
 * the same rules.
 */
#include "files/report_file.h"

#include "files/cp1251.h"
#include "files/text_file.h"
#include "report/report_assembly.h"

namespace krt {

namespace {

// No separator is added, so appFolder must already end in one: "/g/" and "Ann" give "/g/Ann.rep".
QString StemPath(const QString& appFolder, const std::string& stem) {
    return appFolder + FromCp1251(stem) + QStringLiteral(".rep");
}

} // namespace

QString ReportFilePath(const QString& appFolder, const std::string& gameName) {
    return StemPath(appFolder, ReportFileName(gameName));
}

ReportSave SaveReportFile(const QString& appFolder, const std::string& gameName,
                          const LineList& memo) {
    return SaveReportFile(appFolder, GameReport{true, ReportFileName(gameName), memo});
}

ReportSave SaveReportFile(const QString& appFolder, const GameReport& report) {
    ReportSave save;
    save.path = StemPath(appFolder, report.fileStem);
    // A symbolic link of the report's name is never written through: it may point anywhere.
    save.error = WriteLineFile(save.path, report.memo, "Cannot create file", LinkRule::Refuse);
    return save;
}

} // namespace krt
