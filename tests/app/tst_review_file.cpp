// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the review file: the error texts, faults at every file
// operation of a save and of a load, a full disk, a short file, things that
// are not files at the review file's name, and permissions, which are tried
// as an unprivileged user.

#include "files/FileIO.h"
#include "format/ReviewFile.h"
#include "ReviewFixture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;
using namespace vel::test;
using fileio::FaultInjector;
using fileio::Op;

namespace {

const int count = ReviewSession::noviceCount;

// A review in a fresh program folder of its own; the folder is made before
// the session writes into it.
struct FreshFolder {
    ProgramFolder folder;
};
class Fixture : private FreshFolder, public ReviewSession {
public:
    Fixture() : ReviewSession(folder.path()) {}
    QString reviewPath() const { return dir() + QStringLiteral("review.Nov"); }
};

// Checks that the review is the fresh one of a pool just opened.
void checkFreshReview(TMainForm& f) {
    QCOMPARE(statusBytes(f), statusFile(count));
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.WrongLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.UnAnsLabel->caption(), QString::number(count));
    QCOMPARE(f.FirstUnanswered, int16_t(1));
    QCOMPARE(f.LastUnanswered, int16_t(count));
    QCOMPARE(f.QuestionNo, int16_t(1));
}

// A planned fault: the nth operation of a kind fails with err, or, with err
// 0, moves only part of its bytes.
struct Fault {
    Op op;
    int nth;
    int err;
};
using Faults = QList<Fault>;

void plan(const Faults& faults) {
    FaultInjector::reset();
    for (const Fault& fault : faults) {
        if (fault.err == 0)
            FaultInjector::alsoShortNth(fault.nth, fault.op);
        else
            FaultInjector::alsoFailNth(fault.nth, fault.err, fault.op);
    }
}

// Lowers a resource limit for the life of the object.
class Limit {
public:
    Limit(int resource, rlim_t soft) : m_resource(resource) {
        getrlimit(m_resource, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_ok = setrlimit(m_resource, &lowered) == 0;
    }
    ~Limit() { setrlimit(m_resource, &m_saved); }
    bool ok() const { return m_ok; }

private:
    int m_resource;
    rlimit m_saved{};
    bool m_ok = false;
};

// Ends the test program if a call hangs, instead of letting it wait forever.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
};

// Where the permission cases run. Permission bits do not bite for root, so
// as root the test program runs the case again in a child process as the
// unprivileged user 65534, on a folder made for that user; the child finds
// the folder in the environment. Other users run the case directly.
class UnprivilegedFolder {
public:
    static constexpr uid_t user = 65534;
    static constexpr const char* variable = "VELMORA_UNPRIVILEGED_DIR";

    UnprivilegedFolder() {
        if (qEnvironmentVariableIsSet(variable)) {
            m_path = qEnvironmentVariable(variable);
        } else if (geteuid() != 0) {
            m_own = std::make_unique<QTemporaryDir>();
            m_path = m_own->path() + QLatin1Char('/');
        } else {
            m_parent = true;
            m_own = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velmora-perm-XXXXXX"));
            m_path = m_own->path() + QLatin1Char('/');
            const QByteArray name = QFile::encodeName(m_own->path());
            m_ready = m_own->isValid() && ::chmod(name.constData(), 0755) == 0 &&
                      ::chown(name.constData(), user, user) == 0;
        }
    }
    // True in the process that only starts the child.
    bool parent() const { return m_parent; }
    QString path() const { return m_path; }

    // Runs the current test function (and data row) in a child process as
    // the unprivileged user and fails unless it passed there.
    void runChild() const {
        QVERIFY2(m_ready, "cannot make a folder for the unprivileged user under /tmp");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QFAIL("setpriv (from util-linux) is missing: the permission cases run as root "
                  "must switch to an unprivileged user, and cannot be run without it");
        QString function = QString::fromLatin1(QTest::currentTestFunction());
        if (QTest::currentDataTag())
            function += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
        // The child runs a copy of this program that lies in its own folder,
        // so that it can be run wherever the build folder is.
        const QString program = m_path + QStringLiteral("tst_review_file");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), m_path);
        env.insert(QStringLiteral("HOME"), m_path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv,
                    {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                     QStringLiteral("--clear-groups"), QStringLiteral("--"), program, function});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QVERIFY2(child.waitForFinished(60000), "the unprivileged run did not end");
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("the unprivileged run failed:\n") + output));
        // It really ran the case, and passed it.
        QVERIFY2(output.contains(QStringLiteral("PASS   : TestReviewFile::") +
                                 QString::fromLatin1(QTest::currentTestFunction()) + u'('),
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral(" 0 failed, 0 skipped")), qPrintable(output));
    }

private:
    std::unique_ptr<QTemporaryDir> m_own;
    QString m_path;
    bool m_parent = false;
    bool m_ready = false;
};

// Sets a path's mode for the life of the object, and gives back the old one.
class Mode {
public:
    Mode(const QString& path, mode_t mode) : m_name(QFile::encodeName(path)) {
        struct stat info {};
        ::stat(m_name.constData(), &info);
        m_old = info.st_mode & 07777;
        ::chmod(m_name.constData(), mode);
    }
    ~Mode() { ::chmod(m_name.constData(), m_old); }

private:
    QByteArray m_name;
    mode_t m_old = 0;
};

// The case of the permission tests that runs as the unprivileged user.
void checkUnprivileged() {
    QVERIFY2(geteuid() != 0, "the permission case must not run as root");
}

// The unprivileged user that plays another user of a shared program folder.
constexpr uid_t otherUser = 65534;

// Makes a symbolic link as the other user, as someone who shares a program
// folder would plant one. Only root may act as another user.
bool linkAsOtherUser(const QString& target, const QString& link) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString ln = QStandardPaths::findExecutable(QStringLiteral("ln"));
    if (setpriv.isEmpty() || ln.isEmpty())
        return false;
    QProcess child;
    child.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(otherUser),
                 QStringLiteral("--regid=%1").arg(otherUser), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), ln, QStringLiteral("-s"), target, link});
    return child.waitForFinished(10000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

struct stat lstatOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestReviewFile : public QObject {
    Q_OBJECT
private slots:
    void init() {
        recordPlatform();
        FaultInjector::reset();
    }
    void cleanup() { FaultInjector::reset(); }

    void errorTexts_data();
    void errorTexts();
    void hostErrors_data();
    void hostErrors();
    void saveFaults_data();
    void saveFaults();
    void everyOperationOfASave_data();
    void everyOperationOfASave();
    void loadFaults_data();
    void loadFaults();
    void everyOperationOfALoad();
    void fullDiskDuringASave();
    void shortFile_data();
    void shortFile();
    void failedSaveWhileClosing();
    void notARegularFile_data();
    void notARegularFile();
    void fifoIsNeverRead();
    void symbolicLinkKeepsItsTarget();
    void linkAtTheReviewFileName_data();
    void linkAtTheReviewFileName();
    void replacedFileKeepsItsOwnerAndMode();
    void readOnlyReviewFile();
    void readOnlyProgramFolder_data();
    void readOnlyProgramFolder();
};

void TestReviewFile::errorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("ENOENT") << ENOENT << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << "Too many open files";
    QTest::newRow("ENFILE") << ENFILE << "Too many open files";
    QTest::newRow("EACCES") << EACCES << "File access denied";
    QTest::newRow("EPERM") << EPERM << "File access denied";
    QTest::newRow("EROFS") << EROFS << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << "Disk full";
    QTest::newRow("EDQUOT") << EDQUOT << "Disk full";
    QTest::newRow("EFBIG") << EFBIG << "Disk full";
    QTest::newRow("end of file") << ioErrEndOfFile << "Read beyond end of file";
    QTest::newRow("EIO") << EIO << "I/O error 5";
    QTest::newRow("ELOOP") << ELOOP << "I/O error 40";
    QTest::newRow("EISDIR") << EISDIR << "I/O error 21";
}

void TestReviewFile::errorTexts() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(ioErrorText(error), text);
}

// The errors the host itself reports, each reaching the user as its text.
void TestReviewFile::hostErrors_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<int>("error");
    QTest::newRow("load: no such file") << "missing" << false << ENOENT;
    QTest::newRow("load: name too long") << "long name" << false << ENAMETOOLONG;
    QTest::newRow("save: name too long") << "long name" << true << ENAMETOOLONG;
    QTest::newRow("load: too many open files") << "no descriptors" << false << EMFILE;
    QTest::newRow("save: too many open files") << "no descriptors" << true << EMFILE;
    QTest::newRow("save: file size limit") << "size limit" << true << EFBIG;
}

void TestReviewFile::hostErrors() {
    QFETCH(QString, situation);
    QFETCH(bool, saving);
    QFETCH(int, error);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    const bool longName = situation == QLatin1String("long name");
    const QString letters = longName ? QString(300, u'x') : QStringLiteral("Nov");
    const bool previous = situation != QLatin1String("missing") && !longName;
    if (previous)
        QVERIFY(writeFile(dir + QStringLiteral("review.Nov"), statusFile(count)));
    const QByteArray fresh = statusFile(count, {{1, 0}});
    QByteArray loaded = "untouched";
    int result = 0;
    {
        std::unique_ptr<Limit> descriptors;
        std::unique_ptr<FileSizeLimit> size;
        if (situation == QLatin1String("no descriptors")) {
            // The lowest free descriptor becomes the limit: no further file
            // can be opened.
            const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            QVERIFY(lowestFree >= 0);
            ::close(lowestFree);
            descriptors = std::make_unique<Limit>(RLIMIT_NOFILE, rlim_t(lowestFree));
            QVERIFY(descriptors->ok());
        } else if (situation == QLatin1String("size limit")) {
            size = std::make_unique<FileSizeLimit>(4);
            QVERIFY(size->ok());
        }
        result = saving ? saveReviewFile(dir, letters, fresh)
                        : loadReviewFile(dir, letters, count, loaded);
    }
    QCOMPARE(ioErrorText(result), ioErrorText(error));
    QCOMPARE(result, error);
    QCOMPARE(loaded, QByteArray("untouched"));
    if (previous)
        QCOMPARE(readFile(dir + QStringLiteral("review.Nov")), statusFile(count));
    // No new file is left behind.
    QCOMPARE(folderEntries(dir), (previous ? QStringList{"review.Nov"} : QStringList{}));
}

// Each row plans faults for a save through the window, with a review saved
// before on disk; an empty text means the save goes through.
void TestReviewFile::saveFaults_data() {
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<QString>("text");
    QTest::newRow("stat") << Faults{{Op::Stat, 1, EIO}} << "I/O error 5";
    QTest::newRow("stat: name too long")
        << Faults{{Op::Stat, 1, ENAMETOOLONG}} << "Invalid filename";
    QTest::newRow("open") << Faults{{Op::Open, 1, EACCES}} << "File access denied";
    QTest::newRow("open: too many files") << Faults{{Op::Open, 1, EMFILE}} << "Too many open files";
    QTest::newRow("open: a name left behind by an earlier run")
        << Faults{{Op::Open, 1, EEXIST}} << "";
    QTest::newRow("write") << Faults{{Op::Write, 1, ENOSPC}} << "Disk full";
    QTest::newRow("short write then ENOSPC")
        << Faults{{Op::Write, 1, 0}, {Op::Write, 2, ENOSPC}} << "Disk full";
    QTest::newRow("short write then the rest") << Faults{{Op::Write, 1, 0}} << "";
    QTest::newRow("fsync") << Faults{{Op::Sync, 1, EIO}} << "I/O error 5";
    QTest::newRow("fsync: quota") << Faults{{Op::Sync, 1, EDQUOT}} << "Disk full";
    QTest::newRow("close") << Faults{{Op::Close, 1, EIO}} << "I/O error 5";
    QTest::newRow("close: disk full") << Faults{{Op::Close, 1, ENOSPC}} << "Disk full";
    QTest::newRow("rename") << Faults{{Op::Rename, 1, EROFS}} << "File access denied";
    QTest::newRow("folder open after the rename") << Faults{{Op::Open, 2, EIO}} << "";
    QTest::newRow("folder sync after the rename") << Faults{{Op::Sync, 2, EIO}} << "";
}

void TestReviewFile::saveFaults() {
    QFETCH(Faults, faults);
    QFETCH(QString, text);
    Fixture fx;
    const QByteArray before = statusFile(count, {{1, 3}, {2, 0}});
    QVERIFY(writeFile(fx.reviewPath(), before));
    fx.start({mrNo});
    fx.answer(1, 'A');
    fx.answer(4, 'B');
    const QByteArray answered = statusFile(count, {{1, 0}, {4, 2}});
    QCOMPARE(statusBytes(fx.f()), answered);

    plan(faults);
    fx.f().Save1->click();
    FaultInjector::reset();

    QStringList expected{QStringLiteral("Do you want to save this review?")};
    if (!text.isEmpty())
        expected << saveReport(text, fx.reviewPath());
    QCOMPARE(ReviewSession::texts(), expected);
    if (!text.isEmpty())
        QCOMPARE(MessageBox::records().last().kind, MsgKind::Information);
    // The previous review stays whole after any failed save, and nothing is
    // left beside it.
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), text.isEmpty() ? answered : before);
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", "review.Nov"}));
    // The review in memory is unchanged.
    QCOMPARE(statusBytes(fx.f()), answered);
    QCOMPARE(fx.f().RightLabel->caption(), QStringLiteral("1"));
}

void TestReviewFile::everyOperationOfASave_data() {
    QTest::addColumn<bool>("previous");
    QTest::newRow("replacing a review file") << true;
    QTest::newRow("first save") << false;
}

// A fault at each operation of a save in turn: until the new file is in
// place every fault is reported and the previous file is as it was; after
// that the save stands. Never is a failure reported over a replaced file,
// nor success over an old one, nor a new file left beside it.
void TestReviewFile::everyOperationOfASave() {
    QFETCH(bool, previous);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray before = statusFile(count, {{1, 2}});
    const QByteArray fresh = statusFile(count, {{1, 0}, {2, 0}});
    auto reset = [&] {
        QFile::remove(path);
        return !previous || writeFile(path, before);
    };

    QVERIFY(reset());
    FaultInjector::reset();
    QCOMPARE(saveReviewFile(dir, QStringLiteral("Nov"), fresh), 0);
    const int operations = FaultInjector::operations();
    QCOMPARE(readFile(path), fresh);

    for (int err : {EIO, ENOSPC}) {
        int reported = 0;
        bool stood = false;
        for (int n = 1; n <= operations; ++n) {
            QVERIFY(reset());
            FaultInjector::failNth(n, err);
            const int result = saveReviewFile(dir, QStringLiteral("Nov"), fresh);
            FaultInjector::reset();
            const QByteArray where = "fault at operation " + QByteArray::number(n);
            if (result != 0) {
                QVERIFY2(result == err, where);
                QVERIFY2(!stood, where + ": reported after a fault that let the save stand");
                ++reported;
                if (previous)
                    QVERIFY2(readFile(path) == before, where);
                QVERIFY2(folderEntries(dir) ==
                             (previous ? QStringList{"review.Nov"} : QStringList{}),
                         where);
            } else {
                stood = true;
                QVERIFY2(readFile(path) == fresh, where);
                QVERIFY2(folderEntries(dir) == QStringList{"review.Nov"}, where);
            }
        }
        // At least the create, write, sync, close and rename of the new file.
        QVERIFY2(reported >= 5, qPrintable(QString::number(reported)));
    }
}

// Each row plans faults for the load of a saved review through the window;
// an empty text means the load goes through.
void TestReviewFile::loadFaults_data() {
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<QString>("text");
    QTest::newRow("open: too many files") << Faults{{Op::Open, 1, EMFILE}} << "Too many open files";
    QTest::newRow("open: gone since the test") << Faults{{Op::Open, 1, ENOENT}} << "File not found";
    QTest::newRow("open: access denied") << Faults{{Op::Open, 1, EACCES}} << "File access denied";
    QTest::newRow("read") << Faults{{Op::Read, 1, EIO}} << "I/O error 5";
    QTest::newRow("second read after a short one")
        << Faults{{Op::Read, 1, 0}, {Op::Read, 2, EIO}} << "I/O error 5";
    QTest::newRow("short read then the rest") << Faults{{Op::Read, 1, 0}} << "";
    QTest::newRow("close") << Faults{{Op::Close, 1, EIO}} << "I/O error 5";
}

void TestReviewFile::loadFaults() {
    QFETCH(Faults, faults);
    QFETCH(QString, text);
    Fixture fx;
    const QByteArray saved = statusFile(count, {{1, 0}, {2, 0}, {3, 1}});
    QVERIFY(writeFile(fx.reviewPath(), saved));
    // The faults are planned while the offer is up, just before the load.
    MessageBox::setOnShow([&](const MessageBox::Record& box) {
        if (box.buttons == MsgButtons::YesNo)
            plan(faults);
    });
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate({mrYes});
    MessageBox::setOnShow(nullptr);
    FaultInjector::reset();
    const QStringList texts = ReviewSession::texts();
    QCOMPARE(texts.size(), text.isEmpty() ? 2 : 3); // About, offer, report
    if (text.isEmpty()) {
        QCOMPARE(statusBytes(fx.f()), saved);
        QCOMPARE(fx.f().QuestionNo, int16_t(4));
    } else {
        QCOMPARE(texts.last(), loadReport(text, fx.reviewPath()));
        QCOMPARE(MessageBox::records().last().kind, MsgKind::Information);
        // Nothing of the fresh review changes.
        checkFreshReview(fx.f());
    }
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), saved);
}

// A fault at each operation of a load in turn fails the whole load and leaves
// the statuses untouched; a short read at each read is made good.
void TestReviewFile::everyOperationOfALoad() {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    const QByteArray saved = statusFile(count, {{1, 0}, {5, 4}});
    QVERIFY(writeFile(dir + QStringLiteral("review.Nov"), saved));
    QByteArray loaded;
    FaultInjector::reset();
    QCOMPARE(loadReviewFile(dir, QStringLiteral("Nov"), count, loaded), 0);
    QCOMPARE(loaded, saved);
    const int operations = FaultInjector::operations();
    QVERIFY(operations >= 3); // open, read, close
    for (int n = 1; n <= operations; ++n) {
        loaded = "untouched";
        FaultInjector::failNth(n, EIO);
        QCOMPARE(loadReviewFile(dir, QStringLiteral("Nov"), count, loaded), EIO);
        QCOMPARE(loaded, QByteArray("untouched"));
        FaultInjector::shortNth(n, Op::Read);
        QCOMPARE(loadReviewFile(dir, QStringLiteral("Nov"), count, loaded), 0);
        QCOMPARE(loaded, saved);
    }
}

// The kernel's own "file too large" at the file size limit: a short write,
// then EFBIG. The previous review stays as it was.
void TestReviewFile::fullDiskDuringASave() {
    Fixture fx;
    const QByteArray before = statusFile(count, {{1, 3}});
    QVERIFY(writeFile(fx.reviewPath(), before));
    fx.start({mrNo});
    fx.answer(1, 'A');
    {
        FileSizeLimit limit(6);
        QVERIFY(limit.ok());
        fx.f().Save1->click();
    }
    QCOMPARE(ReviewSession::texts(),
             (QStringList{QStringLiteral("Do you want to save this review?"),
                          saveReport(QStringLiteral("Disk full"), fx.reviewPath())}));
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), before);
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", "review.Nov"}));
    // With the limit gone the same save goes through.
    MessageBox::clear();
    fx.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             QStringList{QStringLiteral("Do you want to save this review?")});
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), statusFile(count, {{1, 0}}));
}

void TestReviewFile::shortFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray answered = QByteArray(count - 1, '\0');
    QTest::newRow("one byte short") << "review.Nov" << answered;
    QTest::newRow("empty") << "review.Nov" << QByteArray();
    QTest::newRow("one byte, upper-case name") << "REVIEW.NOV" << QByteArray(1, '\2');
}

// A file shorter than the pool: "Read beyond end of file", and nothing of the
// fresh review changes.
void TestReviewFile::shortFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    Fixture fx;
    QVERIFY(writeFile(fx.dir() + name, bytes));
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate({mrYes});
    const QStringList texts = ReviewSession::texts();
    QCOMPARE(texts.size(), 3);
    // The report names the file as the program builds its name.
    QCOMPARE(texts.last(), loadReport(QStringLiteral("Read beyond end of file"), fx.reviewPath()));
    checkFreshReview(fx.f());
    QCOMPARE(fx.file(name), bytes);
}

void TestReviewFile::failedSaveWhileClosing() {
    Fixture fx;
    fx.start();
    QSignalSpy closed(&fx.f(), &TMainForm::closed);
    fx.answer(1, 'C');
    FaultInjector::failNth(1, ENOSPC, Op::Write);
    fx.f().close();
    QCOMPARE(ReviewSession::texts(),
             (QStringList{QStringLiteral("Do you want to save this review?"),
                          saveReport(QStringLiteral("Disk full"), fx.reviewPath())}));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!fx.f().isVisible());
    QCOMPARE(folderEntries(fx.dir()), QStringList{"POOLS"});
}

void TestReviewFile::notARegularFile_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("FIFO") << true;
    QTest::newRow("folder") << false;
}

// Something other than a file at the review file's name is not offered, and
// a save reports it and leaves it as it is, without waiting on it.
void TestReviewFile::notARegularFile() {
    QFETCH(bool, fifo);
    Fixture fx;
    const QByteArray name = QFile::encodeName(fx.reviewPath());
    QVERIFY(fifo ? ::mkfifo(name.constData(), 0666) == 0 : ::mkdir(name.constData(), 0777) == 0);
    Watchdog watchdog(30);
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate({mrYes});
    QCOMPARE(ReviewSession::texts().size(), 1); // the About box; no offer
    checkFreshReview(fx.f());
    MessageBox::clear();
    fx.answer(1, 'A');
    fx.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             (QStringList{QStringLiteral("Do you want to save this review?"),
                          saveReport(QStringLiteral("File access denied"), fx.reviewPath())}));
    struct stat info {};
    QCOMPARE(::lstat(name.constData(), &info), 0);
    QVERIFY(fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", "review.Nov"}));
}

// A load asked for directly at a FIFO fails at once, reading nothing.
void TestReviewFile::fifoIsNeverRead() {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("REVIEW.NOV")).constData(), 0666), 0);
    Watchdog watchdog(30);
    QByteArray loaded = "untouched";
    QCOMPARE(loadReviewFile(dir, QStringLiteral("Nov"), count, loaded), EACCES);
    QCOMPARE(loaded, QByteArray("untouched"));
    QVERIFY(!reviewFileExists(dir, QStringLiteral("NOV")));
}

// A review file that is a symbolic link: the file it leads to is loaded and
// replaced, and the link stays.
void TestReviewFile::symbolicLinkKeepsItsTarget() {
    Fixture fx;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + QStringLiteral("/kept.bin");
    QVERIFY(writeFile(target, statusFile(count, {{1, 0}})));
    QVERIFY(QFile::link(target, fx.reviewPath()));
    fx.start({mrYes});
    QCOMPARE(statusBytes(fx.f()), statusFile(count, {{1, 0}}));
    fx.answer(2, 'A');
    fx.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             QStringList{QStringLiteral("Do you want to save this review?")});
    QVERIFY(QFileInfo(fx.reviewPath()).isSymLink());
    QCOMPARE(readFile(target), statusFile(count, {{1, 0}, {2, 1}}));
    QCOMPARE(folderEntries(elsewhere.path()), QStringList{"kept.bin"});
}

void TestReviewFile::linkAtTheReviewFileName_data() {
    QTest::addColumn<QString>("linkBy");   // who made the link: "own" or "other"
    QTest::addColumn<QString>("targetOf"); // whose file it leads to
    QTest::addColumn<QString>("target");   // "file", "fifo", "device" or "chain"
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link to the user's file") << "other"
                                                            << "own"
                                                            << "file" << false;
    QTest::newRow("another user's link to their own file") << "other"
                                                           << "other"
                                                           << "file" << false;
    QTest::newRow("the user's link to another user's file") << "own"
                                                            << "other"
                                                            << "file" << false;
    QTest::newRow("the user's link through another user's link") << "own"
                                                                 << "own"
                                                                 << "chain" << false;
    QTest::newRow("the user's link to a FIFO") << "own"
                                               << "own"
                                               << "fifo" << false;
    QTest::newRow("the user's link to /dev/zero") << "own"
                                                  << "own"
                                                  << "device" << false;
    QTest::newRow("the user's link to a file of theirs") << "own"
                                                         << "own"
                                                         << "file" << true;
}

// A symbolic link at the review file's name, in a program folder that every
// user may write to (sticky, as /tmp): it is followed only when the link,
// every link after it and the regular file it leads to are the user's own.
// Otherwise the offered load and the save both answer "File access denied",
// the review stays as it was, and the file the link leads to is byte for
// byte, mode and owner as it was, with nothing new written anywhere.
void TestReviewFile::linkAtTheReviewFileName() {
    QFETCH(QString, linkBy);
    QFETCH(QString, targetOf);
    QFETCH(QString, target);
    QFETCH(bool, followed);
    const bool root = ::geteuid() == 0;
    if (!root && (linkBy == QLatin1String("other") || targetOf == QLatin1String("other") ||
                  target == QLatin1String("chain")))
        QSKIP("only root can act as another user to plant a link");

    QTemporaryDir shared(QStringLiteral("/tmp/velmora-shared-XXXXXX"));
    QTemporaryDir elsewhere;
    QVERIFY(shared.isValid() && elsewhere.isValid());
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QString dir = shared.path() + QLatin1Char('/');
    ReviewSession session(dir);
    const QString link = dir + QStringLiteral("review.Nov");

    const QByteArray saved = statusFile(count, {{1, 0}, {2, 0}});
    QString outside = elsewhere.path() + QStringLiteral("/passwd");
    if (target == QLatin1String("device")) {
        outside = QStringLiteral("/dev/zero");
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(outside).constData(), 0640), 0);
    } else {
        QVERIFY(writeFile(outside, saved));
        QVERIFY(::chmod(QFile::encodeName(outside).constData(), 0640) == 0);
        if (targetOf == QLatin1String("other"))
            QVERIFY(::chown(QFile::encodeName(outside).constData(), otherUser, otherUser) == 0);
    }
    if (target == QLatin1String("chain")) {
        // The user's link leads to another user's link in the shared folder.
        QVERIFY(linkAsOtherUser(outside, dir + QStringLiteral("hop")));
        QVERIFY(QFile::link(dir + QStringLiteral("hop"), link));
    } else if (linkBy == QLatin1String("other")) {
        QVERIFY(linkAsOtherUser(outside, link));
        QCOMPARE(lstatOf(link).st_uid, otherUser);
    } else {
        QVERIFY(QFile::link(outside, link));
    }
    const struct stat before = lstatOf(outside);
    const QStringList entries = folderEntries(dir);

    Watchdog watchdog(30);
    session.program = std::make_unique<Program>(dir);
    session.program->activate({mrYes});
    QStringList texts = ReviewSession::texts();
    if (followed) {
        QCOMPARE(texts.size(), 2); // the About box and the offer
        QCOMPARE(statusBytes(session.f()), saved);
    } else {
        // Offered where the link seems to lead to a file, and then refused.
        if (texts.size() > 1) {
            QCOMPARE(texts.size(), 3);
            QCOMPARE(texts.last(), loadReport(QStringLiteral("File access denied"), link));
        }
        checkFreshReview(session.f());
    }

    MessageBox::clear();
    session.answer(3, 'A'); // question 3's key is C: wrong
    MessageBox::setNextAnswer(mrOk);
    session.f().Save1->click();
    texts = ReviewSession::texts();
    QCOMPARE(texts.first(), QStringLiteral("Do you want to save this review?"));
    const struct stat after = lstatOf(outside);
    if (followed) {
        QCOMPARE(texts.size(), 1);
        QCOMPARE(readFile(outside), statusFile(count, {{1, 0}, {2, 0}, {3, 1}}));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
    } else {
        QCOMPARE(texts, (QStringList{QStringLiteral("Do you want to save this review?"),
                                     saveReport(QStringLiteral("File access denied"), link)}));
        if (target == QLatin1String("file") || target == QLatin1String("chain"))
            QCOMPARE(readFile(outside), saved);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    // The link is still there and leads where it did; nothing new lies
    // beside it or beside the file it leads to.
    QVERIFY(S_ISLNK(lstatOf(link).st_mode));
    QCOMPARE(folderEntries(dir), entries);
    if (target != QLatin1String("device"))
        QCOMPARE(folderEntries(elsewhere.path()), QStringList{"passwd"});
}

// A review file of another user's, replaced by root's save: the new file
// keeps the old one's owner and mode.
void TestReviewFile::replacedFileKeepsItsOwnerAndMode() {
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    Fixture fx;
    const QByteArray name = QFile::encodeName(fx.reviewPath());
    QVERIFY(writeFile(fx.reviewPath(), statusFile(count)));
    QVERIFY(::chown(name.constData(), otherUser, otherUser) == 0);
    QVERIFY(::chmod(name.constData(), 0604) == 0);
    fx.start({mrNo});
    fx.answer(1, 'A');
    MessageBox::setNextAnswer(mrOk);
    fx.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             QStringList{QStringLiteral("Do you want to save this review?")});
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), statusFile(count, {{1, 0}}));
    const struct stat info = lstatOf(fx.reviewPath());
    QCOMPARE(info.st_uid, otherUser);
    QCOMPARE(info.st_gid, gid_t(otherUser));
    QCOMPARE(info.st_mode & 07777, mode_t(0604));
}

// A read-only review file: the load fails with "File access denied", as the
// file is opened for reading and writing, and so does the save, which leaves
// the file as it was.
void TestReviewFile::readOnlyReviewFile() {
    UnprivilegedFolder where;
    if (where.parent())
        return where.runChild();
    checkUnprivileged();
    const QString dir = where.path() + QStringLiteral("program/");
    ReviewSession session(dir);
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray saved = statusFile(count, {{1, 0}, {2, 0}});
    QVERIFY(writeFile(path, saved));
    Mode readOnly(path, 0444);
    session.program = std::make_unique<Program>(dir);
    session.program->activate({mrYes});
    QCOMPARE(ReviewSession::texts().size(), 3);
    QCOMPARE(ReviewSession::texts().last(), loadReport(QStringLiteral("File access denied"), path));
    checkFreshReview(session.f());

    MessageBox::clear();
    session.answer(1, 'B');
    session.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             (QStringList{QStringLiteral("Do you want to save this review?"),
                          saveReport(QStringLiteral("File access denied"), path)}));
    QCOMPARE(readFile(path), saved);
    QVERIFY(!(QFileInfo(path).permissions() & QFileDevice::WriteUser));
    QCOMPARE(folderEntries(dir), (QStringList{"POOLS", "review.Nov"}));
}

void TestReviewFile::readOnlyProgramFolder_data() {
    QTest::addColumn<bool>("previous");
    QTest::newRow("with a review file") << true;
    QTest::newRow("without one") << false;
}

// A program folder that may not be written: the save is refused with "File
// access denied" and the review file there, if any, stays as it was.
void TestReviewFile::readOnlyProgramFolder() {
    QFETCH(bool, previous);
    UnprivilegedFolder where;
    if (where.parent())
        return where.runChild();
    checkUnprivileged();
    const QString dir = where.path() + QStringLiteral("program/");
    ReviewSession session(dir);
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray saved = statusFile(count, {{1, 0}, {2, 0}});
    if (previous)
        QVERIFY(writeFile(path, saved));
    Mode readOnly(dir, 0555);
    session.start(previous ? QList<int>{mrYes} : QList<int>{});
    // A writable review file in it still loads.
    QCOMPARE(ReviewSession::texts(), QStringList());
    QCOMPARE(statusBytes(session.f()), previous ? saved : statusFile(count));
    session.answer(session.f().QuestionNo, 'A');
    session.f().Save1->click();
    QCOMPARE(ReviewSession::texts(),
             (QStringList{QStringLiteral("Do you want to save this review?"),
                          saveReport(QStringLiteral("File access denied"), path)}));
    QCOMPARE(readFile(path), previous ? saved : QByteArray());
    QCOMPARE(folderEntries(dir),
             (previous ? QStringList{"POOLS", "review.Nov"} : QStringList{"POOLS"}));
}

QTEST_MAIN(TestReviewFile)
#include "tst_review_file.moc"
