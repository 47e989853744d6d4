// The single-instance guard: its key and marker in-process, and real program starts.

#include "app/single_instance.h"
#include "window_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using krt::test::Slurp;
using krt::test::Spit;

namespace {

/// A folder of this user's that nobody else may enter, as a session's runtime folder is.
class PrivateFolder {
  public:
    PrivateFolder() {
        EXPECT_TRUE(dir_.isValid());
        EXPECT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0700), 0);
    }
    std::string path() const { return QFile::encodeName(dir_.path()).toStdString(); }
    QString qpath() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(InstanceMarkerName, IsTheFileNameWithoutExtension) {
    EXPECT_EQ(krt::InstanceMarkerName("/opt/games/wKRT.exe"), "krt-instance-wKRT.lock");
    EXPECT_EQ(krt::InstanceMarkerName("/home/gm/wKRT"), "krt-instance-wKRT.lock");
    EXPECT_EQ(krt::InstanceMarkerName("/x/map.gen.bin"), "krt-instance-map.gen.lock");
    EXPECT_NE(krt::InstanceMarkerName("/x/wKRT"), krt::InstanceMarkerName("/x/wKRT2"));

    // Names too long for the file system stay within its limit, stay apart and work.
    const QString base = QString(300, QLatin1Char('n'));
    const std::string a = krt::InstanceMarkerName("/x/" + base + "a");
    const std::string b = krt::InstanceMarkerName("/x/" + base + "b");
    EXPECT_LE(a.size(), std::size_t{NAME_MAX});
    EXPECT_NE(a, b);
    PrivateFolder run;
    EXPECT_EQ(krt::ClaimInstanceMarker(run.path() + "/" + a), krt::MarkerClaim::Created);
}

TEST(InstanceMarkerFolder, TheSessionFolderWhenPrivateElseAFolderOfTheUsersOwn) {
    const uid_t me = ::geteuid();
    PrivateFolder base;
    const std::string own = base.path() + "/home/.local/state/wkrt";
    const std::string run = base.path() + "/run";
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);

    EXPECT_EQ(krt::InstanceMarkerFolder(run.c_str(), me, own), run);
    // Not set, not absolute, a link, or open to others: the user's own folder is made, and the
    // folders on its way too.
    const std::string link = base.path() + "/link";
    ASSERT_EQ(::symlink(run.c_str(), link.c_str()), 0);
    const std::string open = base.path() + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "run", link.c_str(),
                            open.c_str(), "/no/such/folder"}) {
        EXPECT_EQ(krt::InstanceMarkerFolder(xdg, me, own), own) << (xdg ? xdg : "unset");
        EXPECT_EQ(ModeOf(own), 0700u);
    }
    EXPECT_EQ(ModeOf(base.path() + "/home/.local"), 0700u);
    // A folder of the user's own that others could enter is closed again.
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    EXPECT_EQ(krt::InstanceMarkerFolder(nullptr, me, own), own);
    EXPECT_EQ(ModeOf(own), 0700u);
    // Anything else in its place gives no folder, so the start is refused.
    ASSERT_EQ(::rmdir(own.c_str()), 0);
    ASSERT_EQ(::symlink(run.c_str(), own.c_str()), 0);
    EXPECT_EQ(krt::InstanceMarkerFolder(nullptr, me, own), "");
    ASSERT_EQ(::unlink(own.c_str()), 0);
    ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
    EXPECT_EQ(krt::InstanceMarkerFolder(nullptr, me, own), "");
    EXPECT_EQ(krt::InstanceMarkerFolder(nullptr, me, ""), "") << "no home at all";
}

TEST(InstanceMarkerFolder, TheFallbackLivesUnderTheUsersHomeNeverInTmp) {
    const uid_t me = ::geteuid();
    EXPECT_EQ(krt::InstanceFallbackFolder("/x/state", "/home/gm", me), "/x/state/wkrt");
    EXPECT_EQ(krt::InstanceFallbackFolder(nullptr, "/home/gm", me), "/home/gm/.local/state/wkrt");
    EXPECT_EQ(krt::InstanceFallbackFolder("relative", "/home/gm", me),
              "/home/gm/.local/state/wkrt");
    // Without a usable HOME, the account's home folder.
    const passwd* account = ::getpwuid(me);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(krt::InstanceFallbackFolder(nullptr, "", me),
              std::string(account->pw_dir) + "/.local/state/wkrt");

    // The program's own start with no session folder: the marker goes there.
    PrivateFolder home;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    ASSERT_EQ(::unsetenv("XDG_RUNTIME_DIR"), 0);
    ASSERT_EQ(::unsetenv("XDG_STATE_HOME"), 0);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ASSERT_EQ(::setenv("HOME", home.path().c_str(), 1), 0);
    const std::string marker = krt::InstanceMarkerPath("/opt/wKRT");
    ::setenv("HOME", savedHome.c_str(), 1);
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    EXPECT_EQ(marker, home.path() + "/.local/state/wkrt/krt-instance-wKRT.lock");
}

TEST(InstanceMarker, IsTakenOnceAndOnlyAsARegularFileOfTheUser) {
    PrivateFolder run;
    const std::string marker = run.path() + "/krt-instance-test.lock";
    EXPECT_FALSE(krt::InstanceMarkerHeld(marker));
    EXPECT_EQ(krt::ClaimInstanceMarker(marker), krt::MarkerClaim::Created);
    EXPECT_TRUE(krt::InstanceMarkerHeld(marker));
    EXPECT_EQ(krt::ClaimInstanceMarker(marker), krt::MarkerClaim::AlreadyExists);
    EXPECT_TRUE(krt::InstanceMarkerHeld(marker)) << "looking takes no lock";

    EXPECT_EQ(krt::ClaimInstanceMarker(""), krt::MarkerClaim::Failed);
    // A link or a pipe in the marker's place is refused, and the pipe does not block.
    const std::string target = run.path() + "/elsewhere";
    const std::string link = run.path() + "/krt-instance-link.lock";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(krt::ClaimInstanceMarker(link), krt::MarkerClaim::Failed);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    const std::string pipe = run.path() + "/krt-instance-pipe.lock";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(krt::ClaimInstanceMarker(pipe), krt::MarkerClaim::Failed);
}

TEST(InstanceMarker, RefusalMessagesNameTheProgramFile) {
    EXPECT_EQ(krt::AlreadyRunningMessage("/opt/wKRT.exe"),
              "Одна копия приложения : \"wKRT.exe\" - уже работает");
    EXPECT_EQ(krt::AlreadyRunningMessage("/tmp/a/wKRT"),
              "Одна копия приложения : \"wKRT\" - уже работает");
    EXPECT_EQ(krt::MarkerFailedMessage(), "Ошибка выделения памяти");

    PrivateFolder run;
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1), 0);
    std::vector<QString> shown;
    auto show = [&](const QString& text) { shown.push_back(text); };
    const QString program = "/opt/krt-guard.exe";
    EXPECT_TRUE(krt::CheckSingleInstance(true, program, show));
    EXPECT_TRUE(QFileInfo::exists(run.qpath() + "/krt-instance-krt-guard.lock"));
    EXPECT_FALSE(krt::CheckSingleInstance(false, program, show));
    EXPECT_TRUE(shown.empty()) << "the message flag clear is silent";
    EXPECT_FALSE(krt::CheckSingleInstance(true, program, show));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], krt::AlreadyRunningMessage(program));
}

// ---- other users and other network namespaces (root only) ------------------------------

/// A user id that no account uses, for a child that drops to it.
std::optional<uid_t> UnusedUid() {
    for (uid_t uid = 61000; uid < 65000; ++uid)
        if (!::getpwuid(uid) && !::getgrgid(uid))
            return uid;
    return std::nullopt;
}

/// Runs `child` in a forked process; its result (0..255) comes back as the exit status.
/// `whileRunning` runs in this process while the child waits (its marker still held).
template <typename Child, typename While> int InChild(Child child, While whileRunning) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const unsigned char result = static_cast<unsigned char>(child());
        (void)!::write(ready[1], &result, 1);
        char c;
        (void)!::read(done[0], &c, 1);
        ::_exit(result);
    }
    ::close(ready[1]);
    ::close(done[0]);
    unsigned char result = 255;
    (void)!::read(ready[0], &result, 1);
    whileRunning();
    ::close(done[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceMarker, AnotherUserCannotTakeOrBlockTheOwnersMarker) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";
    const std::optional<uid_t> other = UnusedUid();
    if (!other)
        GTEST_SKIP() << "no unused user id";
    // The other user may pass through the test folder and create in "shared" (as in /tmp),
    // but not enter the owner's runtime folder.
    QTemporaryDir dir;
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    const std::string shared = base + "/shared";
    const std::string ownerRun = base + "/owner-run";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(ownerRun.c_str(), 0700), 0);
    const std::string name = krt::InstanceMarkerName("/opt/wKRT");
    const std::string otherState = shared + "/other-home/.local/state/wkrt";
    const std::string otherMarker = otherState + "/" + name;

    krt::MarkerClaim ownerClaim = krt::MarkerClaim::Failed;
    bool otherHeld = false;
    const int childResult = InChild(
        [&] {
            if (::setgid(*other) != 0 || ::setuid(*other) != 0)
                return 10;
            // Told the owner's folder, the other user's copy passes it by for its own.
            const std::string folder =
                krt::InstanceMarkerFolder(ownerRun.c_str(), *other, otherState);
            if (folder != otherState)
                return 11;
            const int planted = ::open((ownerRun + "/" + name).c_str(), O_RDWR | O_CREAT, 0600);
            if (planted >= 0)
                return 12;
            return krt::ClaimInstanceMarker(folder + "/" + name) == krt::MarkerClaim::Created ? 0
                                                                                              : 13;
        },
        [&] {
            otherHeld = krt::InstanceMarkerHeld(otherMarker);
            ownerClaim = krt::ClaimInstanceMarker(ownerRun + "/" + name);
        });
    EXPECT_EQ(childResult, 0);
    EXPECT_TRUE(otherHeld);
    EXPECT_EQ(ownerClaim, krt::MarkerClaim::Created) << "the other user's copy refused the owner";
}

TEST(InstanceMarker, NoOtherUserCanBlockTheStartWithoutASessionFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start children as other users";
    const std::optional<uid_t> owner = UnusedUid();
    std::optional<uid_t> other;
    if (owner)
        for (uid_t uid = *owner + 1; uid < 65000 && !other; ++uid)
            if (!::getpwuid(uid) && !::getgrgid(uid))
                other = uid;
    if (!owner || !other)
        GTEST_SKIP() << "no unused user ids";
    // The owner's home, and the names in /tmp where another user could put something first.
    QTemporaryDir dir;
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    const std::string home = base + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), *owner, *owner), 0);
    const std::string inTmp = "/tmp/wKRT-" + std::to_string(*owner);
    const std::string name = krt::InstanceMarkerName("/opt/wKRT");

    for (const char* planted : {"folder", "file", "link"}) {
        SCOPED_TRACE(planted);
        const int plantedBy = InChild(
            [&] {
                if (::setgid(*other) != 0 || ::setuid(*other) != 0)
                    return 10;
                const std::string what = planted;
                if (what == "folder")
                    return ::mkdir(inTmp.c_str(), 0777) == 0 && ::chmod(inTmp.c_str(), 0777) == 0
                               ? 0
                               : 11;
                if (what == "file")
                    return ::close(::open(inTmp.c_str(), O_CREAT | O_WRONLY, 0666)) == 0 ? 0 : 12;
                return ::symlink("/", inTmp.c_str()) == 0 ? 0 : 13;
            },
            [] {});
        ASSERT_EQ(plantedBy, 0);
        // The owner starts without a session folder: the first copy runs, a second is refused.
        const int started = InChild(
            [&] {
                if (::setgid(*owner) != 0 || ::setuid(*owner) != 0)
                    return 20;
                ::unsetenv("XDG_RUNTIME_DIR");
                ::unsetenv("XDG_STATE_HOME");
                ::setenv("HOME", home.c_str(), 1);
                const std::string marker = krt::InstanceMarkerPath("/opt/wKRT");
                if (marker != home + "/.local/state/wkrt/" + name)
                    return 21;
                if (krt::ClaimInstanceMarker(marker) != krt::MarkerClaim::Created)
                    return 22;
                return krt::ClaimInstanceMarker(marker) == krt::MarkerClaim::AlreadyExists ? 0 : 23;
            },
            [] {});
        EXPECT_EQ(started, 0);
        struct stat st {};
        ASSERT_EQ(::lstat(inTmp.c_str(), &st), 0);
        if (S_ISDIR(st.st_mode))
            ::rmdir(inTmp.c_str());
        else
            ::unlink(inTmp.c_str());
    }
}

TEST(InstanceMarker, ACopyInAnotherNetworkNamespaceIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a new network namespace";
    PrivateFolder run;
    const std::string marker = run.path() + "/" + krt::InstanceMarkerName("/opt/wKRT");
    ASSERT_EQ(krt::ClaimInstanceMarker(marker), krt::MarkerClaim::Created);
    const int childResult = InChild(
        [&] {
            if (::unshare(CLONE_NEWNET) != 0)
                return 20;
            return static_cast<int>(krt::ClaimInstanceMarker(marker));
        },
        [] {});
    if (childResult == 20)
        GTEST_SKIP() << "no new network namespace here";
    EXPECT_EQ(childResult, static_cast<int>(krt::MarkerClaim::AlreadyExists));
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
    // The copies get a runtime folder of their own, so a copy the user runs meanwhile neither
    // refuses them nor is refused by them.
    void SetUp() override { EnsureCoreApp(); }
    void TearDown() override {
        for (QProcess* p : started_) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    std::string key(const char* name) const {
        return run_.path() + "/" + krt::InstanceMarkerName(name);
    }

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
        env.insert("XDG_RUNTIME_DIR", run_.qpath());
        env.insert("XDG_DATA_HOME", data_.path()); // the recent games: not the user's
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

    /// The launcher's question which game runs, asked of `program`.
    static QProcess* ask(QProcess& p, const QString& program, const QString& runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(program, {"--running-game"});
        EXPECT_TRUE(p.waitForFinished(15000));
        return &p;
    }

    PrivateFolder run_;
    QTemporaryDir data_;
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

TEST_F(RealStart, TheRunningCopyTellsItsGameAndNobodyElseTellsAnything) {
    const QString first = folderWith(KRT_WKRT_PROGRAM, "wKRT");
    const QString asker = folderWith(KRT_WKRT_PROGRAM, "wKRT");
    QProcess none;
    ask(none, asker + "/wKRT", run_.qpath());
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_TRUE(none.readAllStandardOutput().isEmpty());

    QProcess* running = start(first + "/wKRT");
    const QString real = QFileInfo(first).canonicalFilePath() + "/";
    QString told;
    ASSERT_TRUE(WaitFor([&] {
        QProcess p;
        ask(p, asker + "/wKRT", run_.qpath());
        told = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitCode() == 0 && told == real + "\n";
    })) << told.toStdString();
    EXPECT_EQ(running->state(), QProcess::Running) << "asking does not disturb the copy";
    EXPECT_TRUE(krt::InstanceMarkerHeld(key("wKRT")));
}

// The switch of games: this process plays the old copy. Its marker goes to the program it
// starts in the other folder with the open file, so the lock is never free between the two, a
// third start meanwhile is refused, and the new copy keeps it when the old one has let go.
TEST_F(RealStart, ASwitchHandsTheMarkerOverWithoutAGap) {
    const QString next = folderWith(KRT_WKRT_PROGRAM, "wKRT");
    const QString third = folderWith(KRT_START_PROBE, "wKRT");
    qputenv("XDG_RUNTIME_DIR", run_.qpath().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_EQ(krt::ClaimInstanceMarker(key("wKRT")), krt::MarkerClaim::Created);
    ASSERT_TRUE(krt::RecordInstanceGame("/old/game/"));
    EXPECT_EQ(krt::RunningInstanceGame(key("wKRT")).value_or("-"), "/old/game/");

    pid_t child = 0;
    ASSERT_FALSE(krt::StartSuccessor(next + "/wKRT", next, &child));
    ASSERT_GT(child, 0);
    // The old copy ends: its own descriptor goes, the new copy's keeps the lock.
    ::close(krt::HeldInstanceMarker());
    EXPECT_TRUE(krt::InstanceMarkerHeld(key("wKRT")));
    const QString real = QFileInfo(next).canonicalFilePath() + "/";
    ASSERT_TRUE(WaitFor([&] { return krt::RunningInstanceGame(key("wKRT")) == real; }));

    QProcess* refused = start(third + "/wKRT");
    ASSERT_TRUE(refused->waitForFinished(15000));
    EXPECT_EQ(QString::fromUtf8(refused->readAllStandardOutput()),
              "Одна копия приложения : \"wKRT\" - уже работает\n");

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WaitFor([&] { return !krt::InstanceMarkerHeld(key("wKRT")); }));
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_DATA_HOME");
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
