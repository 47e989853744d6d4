// The single-instance guard: its key and marker in-process, and real program starts.

#include "app/single_instance.h"
#include "window_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using krt::test::Slurp;
using krt::test::Spit;

namespace {

TEST(InstanceKey, IsTheFileNameWithoutExtensionScopedToTheUser) {
    EXPECT_EQ(krt::InstanceMarkerKey("/opt/games/wKRT.exe", 1000), "krt-instance-uid1000/wKRT");
    EXPECT_EQ(krt::InstanceMarkerKey("/home/gm/wKRT", 1000), "krt-instance-uid1000/wKRT");
    EXPECT_EQ(krt::InstanceMarkerKey("/x/map.gen.bin", 0), "krt-instance-uid0/map.gen");
    EXPECT_NE(krt::InstanceMarkerKey("/x/wKRT", 1000), krt::InstanceMarkerKey("/x/wKRT", 1001));
    EXPECT_NE(krt::InstanceMarkerKey("/x/wKRT", 1000), krt::InstanceMarkerKey("/x/wKRT2", 1000));

    // Names too long for a socket address stay within it and stay apart.
    const QString base = QString(150, QLatin1Char('n'));
    const std::string a = krt::InstanceMarkerKey("/x/" + base + "a", 1000);
    const std::string b = krt::InstanceMarkerKey("/x/" + base + "b", 1000);
    EXPECT_LE(a.size(), 107u);
    EXPECT_NE(a, b);
    EXPECT_EQ(krt::ClaimInstanceMarker(a), krt::MarkerClaim::Created);
}

TEST(InstanceMarker, IsCreatedOnceAndFoundAfterwards) {
    const std::string key = "krt-instance-test/" + std::to_string(::getpid());
    EXPECT_FALSE(krt::InstanceMarkerHeld(key));
    EXPECT_EQ(krt::ClaimInstanceMarker(key), krt::MarkerClaim::Created);
    EXPECT_TRUE(krt::InstanceMarkerHeld(key));
    EXPECT_EQ(krt::ClaimInstanceMarker(key), krt::MarkerClaim::AlreadyExists);
    EXPECT_EQ(krt::ClaimInstanceMarker(""), krt::MarkerClaim::Failed);
}

TEST(InstanceMarker, RefusalMessagesNameTheProgramFile) {
    EXPECT_EQ(krt::AlreadyRunningMessage("/opt/wKRT.exe"),
              "Одна копия приложения : \"wKRT.exe\" - уже работает");
    EXPECT_EQ(krt::AlreadyRunningMessage("/tmp/a/wKRT"),
              "Одна копия приложения : \"wKRT\" - уже работает");
    EXPECT_EQ(krt::MarkerFailedMessage(), "Ошибка выделения памяти");

    std::vector<QString> shown;
    auto show = [&](const QString& text) { shown.push_back(text); };
    const QString program = "/tmp/krt-guard-" + QString::number(::getpid()) + ".exe";
    EXPECT_TRUE(krt::CheckSingleInstance(true, program, show));
    EXPECT_FALSE(krt::CheckSingleInstance(false, program, show));
    EXPECT_TRUE(shown.empty()) << "the message flag clear is silent";
    EXPECT_FALSE(krt::CheckSingleInstance(true, program, show));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], krt::AlreadyRunningMessage(program));
}

// ---- real processes ---------------------------------------------------------------------

void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

template <typename Pred> bool WaitFor(Pred done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

/// Every file of a folder with its bytes.
std::map<QString, std::string> Snapshot(const QString& folder) {
    std::map<QString, std::string> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = Slurp(folder + "/" + name);
    return out;
}

class RealStart : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureCoreApp();
        if (krt::InstanceMarkerHeld(key("wKRT")))
            GTEST_SKIP() << "a copy of wKRT already runs for this user";
    }
    void TearDown() override {
        for (QProcess* p : started_) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    static std::string key(const char* name) { return krt::InstanceMarkerKey(name, ::getuid()); }

    /// A folder holding `program` under `fileName`, with list and settings files of its own.
    QString folderWith(const QString& program, const QString& fileName) {
        auto* d = new QTemporaryDir;
        dirs_.emplace_back(d);
        const QString folder = d->path();
        EXPECT_TRUE(QFile::copy(program, folder + "/" + fileName));
        Spit(folder + "/!CL.txt", "20.20 33.40 1\r\n");
        Spit(folder + "/!PL.txt", "1 2.00 3.00 Alpha\r\n");
        Spit(folder + "/wKRT.ini", "[WORK]\r\nPixPerYe=7\r\n");
        return folder;
    }

    QProcess* start(const QString& executable) {
        auto* p = new QProcess;
        started_.push_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QDir::tempPath()); // the program's folder, not the working one
        p->start(executable, {});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    static void killHard(QProcess* p) {
        ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
        EXPECT_TRUE(p->waitForFinished(10000));
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
    std::vector<QProcess*> started_;
};

TEST_F(RealStart, ASecondCopyIsRefusedAndTouchesNoFileUntilTheFirstIsKilled) {
    const QString first = folderWith(KRT_WKRT_PROGRAM, "wKRT");
    // The same file name from another folder: a test build of the same start-up code that
    // prints its message instead of showing the box.
    const QString second = folderWith(KRT_START_PROBE, "wKRT");
    const auto firstFiles = Snapshot(first);
    const auto secondFiles = Snapshot(second);

    QProcess* running = start(first + "/wKRT");
    ASSERT_TRUE(WaitFor([&] { return krt::InstanceMarkerHeld(key("wKRT")); }));

    QProcess* refused = start(second + "/wKRT");
    ASSERT_TRUE(refused->waitForFinished(15000)) << "a refused start ends at once";
    EXPECT_EQ(refused->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(refused->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(refused->readAllStandardOutput()),
              "Одна копия приложения : \"wKRT\" - уже работает\n");
    EXPECT_EQ(Snapshot(second), secondFiles);
    EXPECT_EQ(Snapshot(first), firstFiles);
    EXPECT_EQ(running->state(), QProcess::Running) << "the first copy is unaffected";

    // Killed, the first copy leaves no marker behind and a new start runs.
    killHard(running);
    ASSERT_TRUE(WaitFor([&] { return !krt::InstanceMarkerHeld(key("wKRT")); }));
    QProcess* next = start(second + "/wKRT");
    ASSERT_TRUE(WaitFor([&] { return krt::InstanceMarkerHeld(key("wKRT")); }));
    QThread::msleep(300);
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_TRUE(next->readAllStandardOutput().isEmpty());
}

TEST_F(RealStart, ACopyUnderAnotherFileNameRunsAlongside) {
    const QString first = folderWith(KRT_WKRT_PROGRAM, "wKRT");
    const QString other = folderWith(KRT_WKRT_PROGRAM, "wKRT2");
    QProcess* a = start(first + "/wKRT");
    ASSERT_TRUE(WaitFor([&] { return krt::InstanceMarkerHeld(key("wKRT")); }));
    QProcess* b = start(other + "/wKRT2");
    ASSERT_TRUE(WaitFor([&] { return krt::InstanceMarkerHeld(key("wKRT2")); }));
    QThread::msleep(300);
    EXPECT_EQ(a->state(), QProcess::Running);
    EXPECT_EQ(b->state(), QProcess::Running);
}

} // namespace
