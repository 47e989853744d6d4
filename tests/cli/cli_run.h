#pragma once

// wkrt-cli run as a process by the tests, with what it printed and its exit status.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace krt::test {

struct CliRun {
    int exit = -1; // -1: it did not end normally within a minute
    QString out, err;
};

inline CliRun RunCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KRT_CLI_PROGRAM), args);
    CliRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exit = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace krt::test
