// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the file system in the middle of a review, each followed by more
// of the same session: the review file changing under the offer of a saved
// review, a read error part-way through the load of a pool switched to, a
// rename the kernel refuses, and the program folder turning read-only
// between two saves. After each: the right report, the review that stands
// agrees with itself, the program goes on, and the review file on disk is
// byte for byte what it was.
//
// The permission cases need the kernel to refuse something; run as root they
// start this test program again as user nobody, through setpriv.

#include "files/FileIO.h"
#include "format/PoolFile.h"
#include "format/ReviewFile.h"
#include "soak/ReviewCheck.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;
using namespace vel::test;
using fileio::FaultInjector;
using fileio::Op;

namespace {

constexpr uid_t nobody = 65534;
const char* const childFolderVariable = "VELMORA_SOAK_FAULTS_FOLDER";

const QString saveQuestion = QStringLiteral("Do you want to save this review?");

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray statuses(const TMainForm& f) {
    QByteArray bytes;
    for (int q = 1; q <= f.QuestionCount; ++q)
        bytes.append(static_cast<char>(f.AnswerStatus[q]));
    return bytes;
}

// The descriptors the process holds.
int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count());
}

PoolShape shapeOf(const QStringList& pool) {
    return PoolShape::read(splitPoolText(poolText(pool)));
}

// The program's two windows on a program folder given by its path.
class Windows {
public:
    explicit Windows(const QString& dir) : form(dir + QStringLiteral("velmora")) {
        form.setPicForm(&pic);
        pic.setMainWindow(&form);
    }
    // The first activation; the About box is answered OK.
    void activate(const QList<int>& answers = {}) {
        MessageBox::setNextAnswer(mrOk);
        for (int answer : answers)
            MessageBox::setNextAnswer(answer);
        form.show();
        form.FormActivate();
    }
    TPicForm pic;
    TMainForm form;
};

// The texts of the boxes shown since the last take, the About box left out.
QStringList shownTexts() {
    QStringList texts = takeMessageTexts();
    texts.removeAll(aboutText());
    return texts;
}

bool inChild() {
    return qEnvironmentVariableIsSet(childFolderVariable);
}

QString childFolder() {
    return qEnvironmentVariable(childFolderVariable);
}

// Runs the current test function of this program again as user nobody, on
// the folder. Returns its output; ok says whether it passed.
QString runAsNobody(const QString& folder, bool& ok) {
    ok = false;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return QStringLiteral("setpriv (util-linux) is missing");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(childFolderVariable), folder);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's, not nobody's
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nobody),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(),
                 QLatin1String(QTest::currentTestFunction())});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the child did not finish: ") +
               QString::fromLocal8Bit(child.readAll());
    }
    ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return QString::fromLocal8Bit(child.readAll());
}

// A folder that user nobody can reach, for the child's program folder.
bool makeReachable(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestSoakFileFaults : public QObject {
    Q_OBJECT
private slots:
    void init() {
        recordPlatform();
        FaultInjector::reset();
    }
    void cleanup() { FaultInjector::reset(); }
    void reviewFileChangesWhileTheOfferIsUp_data();
    void reviewFileChangesWhileTheOfferIsUp();
    void readErrorPartWayThroughTheLoadOfASwitchedPool();
    void renameRefusedByTheKernel();
    void folderTurnsReadOnlyBetweenSaves();

private:
    void renameRefusedBody(const QString& dir);
    void readOnlyBetweenSavesBody(const QString& dir);
};

void TestSoakFileFaults::reviewFileChangesWhileTheOfferIsUp_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<QString>("saveError");
    QTest::newRow("deleted") << "delete"
                             << "File not found" << QString();
    QTest::newRow("cut short") << "shorten"
                               << "Read beyond end of file" << QString();
    QTest::newRow("replaced by a folder") << "folder"
                                          << "File access denied"
                                          << "File access denied";
}

// The file is there for the existence test and changes while the offer is
// up: the load reports it, the fresh review stands, the load leaves the file
// as the change left it, and the review goes on to a save.
void TestSoakFileFaults::reviewFileChangesWhileTheOfferIsUp() {
    QFETCH(QString, change);
    QFETCH(QString, loadError);
    QFETCH(QString, saveError);
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    const QString path = folder.path() + QStringLiteral("review.Nov");
    QVERIFY(writeBytes(path, QByteArray("\x00\x02\xff\xff", 4)));

    bool changed = false;
    MessageBox::setOnShow([&](const MessageBox::Record& record) {
        if (record.text != savedReviewOfferText())
            return;
        if (change == QLatin1String("delete"))
            changed = QFile::remove(path);
        else if (change == QLatin1String("shorten"))
            changed = QFile::resize(path, 2);
        else
            changed = QFile::remove(path) && QDir().mkdir(path);
    });
    Windows w(folder.path());
    w.activate({mrYes});
    MessageBox::setOnShow(nullptr);
    QVERIFY(changed);
    QCOMPARE(shownTexts(), (QStringList{savedReviewOfferText(), loadReport(loadError, path)}));

    // The fresh review stands, question 1 on screen.
    TMainForm& f = w.form;
    const PoolShape shape = shapeOf(fourQuestionPool());
    QCOMPARE(statuses(f), QByteArray(4, '\xff'));
    QCOMPARE(f.QuestionNo, int16_t(1));
    QCOMPARE(checkReview(f, shape), QString());
    // The load changed nothing on disk.
    if (change == QLatin1String("delete"))
        QVERIFY(!QFileInfo::exists(path));
    else if (change == QLatin1String("shorten"))
        QCOMPARE(readBytes(path), QByteArray("\x00\x02", 2));
    else
        QVERIFY(QFileInfo(path).isDir());

    // The review goes on: an answer and a save.
    f.ABitBtn->click(); // question 1's key is A
    QCOMPARE(checkReview(f, shape), QString());
    MessageBox::setNextAnswer(mrOk);
    f.Save1->click();
    if (saveError.isEmpty()) {
        QCOMPARE(shownTexts(), QStringList{saveQuestion});
        QCOMPARE(readBytes(path), QByteArray("\x00\xff\xff\xff", 4));
    } else {
        QCOMPARE(shownTexts(), (QStringList{saveQuestion, saveReport(saveError, path)}));
        QVERIFY(QFileInfo(path).isDir());
    }
    QCOMPARE(entries(folder.path()), (QStringList{"POOLS", "review.Nov"}));
    QCOMPARE(checkReview(f, shape), QString());
}

// A read error after part of the file was read, in the load offered when
// another pool is chosen: the save of the pool left goes through, the new
// pool stands fresh, its file stays as it was, no descriptor is left open,
// and the next loads of both files go through.
void TestSoakFileFaults::readErrorPartWayThroughTheLoadOfASwitchedPool() {
    ProgramFolder folder;
    const QStringList tech = generatedPool({2, 1}, 2);
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    folder.writePool(QStringLiteral("TECH.TST"), tech);
    const QString novPath = folder.path() + QStringLiteral("review.Nov");
    const QString tecPath = folder.path() + QStringLiteral("review.Tec");
    const QByteArray tecSaved("\x00\x00\x03\xff\xff\x00", 6);
    QVERIFY(writeBytes(tecPath, tecSaved));

    Windows w(folder.path());
    w.activate();
    TMainForm& f = w.form;
    QCOMPARE(shownTexts(), QStringList()); // no Novice review to offer
    f.BBitBtn->click();                    // question 1, key A: wrong
    f.NextBitBtn->click();
    f.BBitBtn->click(); // question 2, key B: right
    const QByteArray novAnswered("\x02\x00\xff\xff", 4);
    QCOMPARE(statuses(f), novAnswered);

    const int descriptors = openDescriptors();
    // The first read of the load comes back short, the second fails. The
    // faults are planned once the pool has been read, as the offer comes up.
    MessageBox::setOnShow([&](const MessageBox::Record& record) {
        if (record.text != savedReviewOfferText())
            return;
        FaultInjector::shortNth(1, Op::Read);
        FaultInjector::alsoFailNth(2, EIO, Op::Read);
    });
    MessageBox::setNextAnswer(mrOk);  // save the Novice review
    MessageBox::setNextAnswer(mrYes); // load the Technician one
    f.Technician1->click();
    MessageBox::setOnShow(nullptr);
    FaultInjector::reset();
    QCOMPARE(shownTexts(), (QStringList{saveQuestion, savedReviewOfferText(),
                                        loadReport(QStringLiteral("I/O error 5"), tecPath)}));
    QCOMPARE(f.windowTitle(), QStringLiteral("Technician - Element 3A"));
    QCOMPARE(statuses(f), QByteArray(6, '\xff'));
    QCOMPARE(f.QuestionNo, int16_t(1));
    const PoolShape tecShape = shapeOf(tech);
    QCOMPARE(checkReview(f, tecShape), QString());
    QCOMPARE(readBytes(novPath), novAnswered);
    QCOMPARE(readBytes(tecPath), tecSaved);
    QCOMPARE(openDescriptors(), descriptors);

    // The review goes on, and both files load whole on the next switches.
    f.ABitBtn->click(); // question 1, key A: right
    QCOMPARE(checkReview(f, tecShape), QString());
    MessageBox::setNextAnswer(mrCancel); // keep review.Tec as it is
    MessageBox::setNextAnswer(mrYes);
    f.Novice1->click();
    QCOMPARE(shownTexts(), (QStringList{saveQuestion, savedReviewOfferText()}));
    QCOMPARE(statuses(f), novAnswered);
    QCOMPARE(f.QuestionNo, int16_t(3)); // the first unanswered question
    QCOMPARE(checkReview(f, shapeOf(fourQuestionPool())), QString());
    MessageBox::setNextAnswer(mrCancel);
    MessageBox::setNextAnswer(mrYes);
    f.Technician1->click();
    QCOMPARE(shownTexts(), (QStringList{saveQuestion, savedReviewOfferText()}));
    QCOMPARE(statuses(f), tecSaved);
    QCOMPARE(f.QuestionNo, int16_t(4));
    QCOMPARE(checkReview(f, tecShape), QString());
    QCOMPARE(readBytes(novPath), novAnswered);
    QCOMPARE(readBytes(tecPath), tecSaved);
    QCOMPARE(openDescriptors(), descriptors);
}

// The kernel refuses the rename that puts the new review file in place: the
// program folder is a shared folder with the sticky bit, and the review file
// in it belongs to another user. The file can be read and written, and a new
// file can be made beside it, but it cannot be replaced.
void TestSoakFileFaults::renameRefusedByTheKernel() {
    if (inChild())
        return renameRefusedBody(childFolder());
    if (::geteuid() != 0)
        QSKIP("Only root can give the review file an owner other than the user who runs the "
              "program; run this test as root (it runs the program as nobody).");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid() && makeReachable(tmp.path(), 0755));
    const QString dir = tmp.path() + QStringLiteral("/program/");
    QVERIFY(QDir().mkpath(dir) && makeReachable(dir, 01777));
    QVERIFY(writeBytes(dir + QStringLiteral("POOLS/NOVICE.TST"), poolText(fourQuestionPool())));
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray before("\x00\xff\xff\xff", 4);
    QVERIFY(writeBytes(path, before) && makeReachable(path, 0666));

    bool ok = false;
    const QString output = runAsNobody(dir, ok);
    QVERIFY2(ok, qPrintable(output));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(QFileInfo(path).ownerId(), 0u);
    QCOMPARE(entries(dir), (QStringList{"POOLS", "review.Nov"}));
}

void TestSoakFileFaults::renameRefusedBody(const QString& dir) {
    QVERIFY(::geteuid() != 0);
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray before = readBytes(path);
    // The kernel's own refusal: a file can be made here, but not put in the
    // review file's place.
    const QString probe = dir + QStringLiteral("probe");
    QVERIFY(writeBytes(probe, QByteArray("x")));
    QCOMPARE(::rename(QFile::encodeName(probe).constData(), QFile::encodeName(path).constData()),
             -1);
    QCOMPARE(errno, EPERM);
    QVERIFY(QFile::remove(probe));

    Windows w(dir);
    w.activate({mrYes});
    TMainForm& f = w.form;
    QCOMPARE(shownTexts(), QStringList{savedReviewOfferText()});
    QCOMPARE(statuses(f), before);
    QCOMPARE(f.QuestionNo, int16_t(2));
    const PoolShape shape = shapeOf(fourQuestionPool());
    for (int round = 1; round <= 2; ++round) {
        f.ABitBtn->click(); // a wrong answer to questions 2 and 3
        const QByteArray answered = statuses(f);
        MessageBox::setNextAnswer(mrOk);
        f.Save1->click();
        QCOMPARE(
            shownTexts(),
            (QStringList{saveQuestion, saveReport(QStringLiteral("File access denied"), path)}));
        // The review in memory is the one answered, the file the one before.
        QCOMPARE(statuses(f), answered);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entries(dir), (QStringList{"POOLS", "review.Nov"}));
        QCOMPARE(checkReview(f, shape), QString());
        f.NextBitBtn->click();
    }
}

// A save goes through; the program folder turns read-only; the next save is
// refused and leaves the file of the first; the folder is writable again and
// the third save goes through.
void TestSoakFileFaults::folderTurnsReadOnlyBetweenSaves() {
    if (inChild())
        return readOnlyBetweenSavesBody(childFolder());
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/program/");
    QVERIFY(writeBytes(dir + QStringLiteral("POOLS/NOVICE.TST"), poolText(fourQuestionPool())));
    if (::geteuid() != 0)
        return readOnlyBetweenSavesBody(dir);
    // As root the folder would never refuse a file: the program runs as
    // nobody, in a folder of nobody's.
    QVERIFY(makeReachable(tmp.path(), 0755));
    QCOMPARE(::chown(QFile::encodeName(dir).constData(), nobody, nobody), 0);
    bool ok = false;
    const QString output = runAsNobody(dir, ok);
    QVERIFY2(ok, qPrintable(output));
    QCOMPARE(readBytes(dir + QStringLiteral("review.Nov")), QByteArray("\x00\x01\xff\xff", 4));
    QCOMPARE(entries(dir), (QStringList{"POOLS", "review.Nov"}));
}

void TestSoakFileFaults::readOnlyBetweenSavesBody(const QString& dir) {
    const QString path = dir + QStringLiteral("review.Nov");
    const QByteArray name = QFile::encodeName(dir);
    Windows w(dir);
    w.activate();
    TMainForm& f = w.form;
    const PoolShape shape = shapeOf(fourQuestionPool());
    f.ABitBtn->click(); // question 1, key A: right
    MessageBox::setNextAnswer(mrOk);
    f.Save1->click();
    const QByteArray first("\x00\xff\xff\xff", 4);
    QCOMPARE(shownTexts(), QStringList{saveQuestion});
    QCOMPARE(readBytes(path), first);

    QCOMPARE(::chmod(name.constData(), 0555), 0);
    f.NextBitBtn->click();
    f.ABitBtn->click(); // question 2, key B: wrong
    MessageBox::setNextAnswer(mrOk);
    f.Save1->click();
    const bool refused =
        shownTexts() ==
        QStringList{saveQuestion, saveReport(QStringLiteral("File access denied"), path)};
    const QByteArray kept = readBytes(path);
    const QStringList left = entries(dir);
    QCOMPARE(::chmod(name.constData(), 0755), 0);
    QVERIFY(refused);
    QCOMPARE(kept, first);
    QCOMPARE(left, (QStringList{"POOLS", "review.Nov"}));
    QCOMPARE(checkReview(f, shape), QString());

    MessageBox::setNextAnswer(mrOk);
    f.Save1->click();
    QCOMPARE(shownTexts(), QStringList{saveQuestion});
    QCOMPARE(readBytes(path), QByteArray("\x00\x01\xff\xff", 4));
    QCOMPARE(checkReview(f, shape), QString());
}

QTEST_MAIN(TestSoakFileFaults)
#include "tst_soak_file_faults.moc"
