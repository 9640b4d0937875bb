// SPDX-License-Identifier: GPL-3.0-or-later
// The program and its tools beside an import: an import killed at every
// moment of its run, and the program folder then read by velmora-progress,
// velmora-practice or the window. Each finishes the import cut short
// before it reads anything, so none shows statuses on the wrong questions;
// and what the learner then answers in the window stays theirs through the
// next import.

#include "app/MainForm.h"
#include "files/FileIO.h"
#include "files/FolderLock.h"
#include "format/FolderTransaction.h"
#include "ImporterFixtures.h"
#include "platform/MessageBox.h"
#include "progress/Progress.h"
#include "session/PoolChoice.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vel::importertest;
using vel::fileio::FaultInjector;

namespace {

// A program folder where the learner studied the first edition of the
// Technician pool (12 questions), and the second edition (16) to import.
struct Studied {
    QTemporaryDir dir;
    QString program;
    ImportOptions options;
    QByteArray review;

    Studied() {
        program = QDir(dir.path()).filePath(QStringLiteral("program"));
        importStudiedFirstEdition(program, 12, review);
        options.inputs = {secondEditionInput()};
        options.outputDir = program;
        options.readInProcess = &readOnce();
    }
    QString folder() const { return program + u'/'; }
    QString path(const QString& name) const { return QDir(program).filePath(name); }
};

// A pool and the statuses shown on it: its questions' count and the bytes.
struct Shown {
    int questions = 0;
    QByteArray statuses;
    bool operator==(const Shown&) const = default;
};

QString describe(const Shown& s) {
    return QStringLiteral("%1 questions, statuses %2")
        .arg(s.questions)
        .arg(QString::fromLatin1(s.statuses.toHex(' ')));
}

} // namespace

class TestImporterReaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vel::test::recordPlatform(); }
    void cleanup() { FaultInjector::reset(); }
    void killedImportThenRead_data();
    void killedImportThenRead();
    void windowOpenDuringAnImport_data();
    void windowOpenDuringAnImport();
    void importBetweenOfferAndLoad();
};

void TestImporterReaders::killedImportThenRead_data() {
    QTest::addColumn<QString>("reader");
    QTest::newRow("velmora-progress") << "progress";
    QTest::newRow("velmora-practice") << "practice";
    QTest::newRow("velmora-practice, the pool chosen on its start page") << "pool choice";
    QTest::newRow("the window, then the next import") << "window";
}

// The import is killed, in a child process, just before each operation of
// the file layer in turn; then the reader reads the folder. It shows the
// first edition with the learner's statuses, or the second with the
// statuses carried over: never a mix.
void TestImporterReaders::killedImportThenRead() {
    QFETCH(QString, reader);
    Shown old, fresh;
    int operations = 0;
    {
        Studied study;
        old = {12, study.review};
        FaultInjector::reset();
        const ImportReport report = runImport(study.options);
        operations = FaultInjector::operations();
        QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
        fresh = {16, readFile(study.path(QStringLiteral("review.Tec")))};
        QCOMPARE(fresh.statuses.size(), 16);
    }
    int sawOld = 0, sawNew = 0, cutShort = 0;
    for (int n = 1; n <= operations; ++n) {
        Studied study;
        QVERIFY2(importKilledAt(n, study.options), qPrintable(QString::number(n)));
        const bool record = vel::importCutShort(study.folder());
        cutShort += record;
        const QString at = QStringLiteral("killed at operation %1").arg(n);

        Shown shown;
        if (reader == QLatin1String("progress")) {
            vel::progress::ReadOptions options;
            options.pool = u'T';
            const vel::progress::FolderProgress f =
                vel::progress::readFolder(study.folder(), options);
            QVERIFY2(!f.importUnfinished && f.pools.size() == 1, qPrintable(at));
            QCOMPARE(f.importTold.join(u' ').contains(QStringLiteral("it is now completed")),
                     record);
            QVERIFY2(f.pools[0].review.used, qPrintable(at + u' ' + f.pools[0].review.problem));
            shown = {f.pools[0].pool.questionCount(), f.pools[0].review.statuses};
        } else if (reader == QLatin1String("practice") || reader == QLatin1String("pool choice")) {
            // At the start, or later as the start page opens a pool.
            vel::practice::PracticeFolder f;
            if (reader == QLatin1String("practice")) {
                f = vel::practice::readPracticeFolder(study.folder(), u'T');
            } else {
                f.opened = vel::practice::openPool(study.folder(), 1);
                f.told = f.opened.told;
            }
            QVERIFY2(f.readable && f.opened.ok(), qPrintable(at));
            QCOMPARE(f.told.join(u' ').contains(QStringLiteral("it is now completed")), record);
            const vel::practice::JournalStudy& practised = *f.opened.study;
            QVERIFY2(practised.problems().isEmpty(),
                     qPrintable(at + u' ' + practised.problems().join(u' ')));
            shown = {f.opened.pool.questionCount(), practised.reviewStatuses()};
        } else {
            vel::MessageBox::clear();
            vel::test::Program program(study.folder());
            // The About box, what was done of the import (where it was cut
            // short), then the offer of the saved review: Yes.
            program.activate(record ? QList<int>{vel::mrOk, vel::mrYes} : QList<int>{vel::mrYes});
            const QStringList texts = vel::test::takeMessageTexts();
            QCOMPARE(texts.size(), record ? 3 : 2);
            if (record)
                QVERIFY2(texts[1].contains(QStringLiteral("it is now completed")),
                         qPrintable(texts[1]));
            vel::TMainForm& f = program.form();
            shown.questions = f.QuestionCount;
            for (int q = 1; q <= f.QuestionCount; ++q)
                shown.statuses.append(char(f.AnswerStatus[q]));
            // The learner goes on: question 3 (T1A03, unanswered in both
            // editions, key C) answered right and saved.
            QCOMPARE(f.QuestionNo, int16_t(3));
            f.AnswerQuestion(3);
            vel::MessageBox::setNextAnswer(vel::mrOk);
            f.Save1Click();
            QByteArray saved = shown.statuses;
            saved[2] = 0;
            QCOMPARE(readFile(study.path(QStringLiteral("review.Tec"))), saved);
            // The next import finds nothing to finish: the answer stays, on
            // T1A03, in the edition it brings.
            const ImportReport next = runImport(study.options);
            QVERIFY2(next.exitCode == ExitWritten, qPrintable(at + u' ' + errors(next)));
            QVERIFY2(!errors(next).contains(QStringLiteral("cut short")), qPrintable(errors(next)));
            const QByteArray after = readFile(study.path(QStringLiteral("review.Tec")));
            QCOMPARE(after.size(), 16);
            QCOMPARE(int(after[2]), 0);
        }
        QVERIFY2(shown == old || shown == fresh,
                 qPrintable(at + QStringLiteral(": ") + describe(shown)));
        ++(shown == old ? sawOld : sawNew);
        if (QTest::currentTestFailed())
            return;
    }
    // Kills before the intent record leave the first edition, kills after
    // it the second, and some leave the import half done.
    QVERIFY(sawOld > 0 && sawNew > 0 && cutShort > 0);
}

void TestImporterReaders::windowOpenDuringAnImport_data() {
    QTest::addColumn<QString>("moment"); // of the save
    QTest::newRow("saved after the import") << "after";
    QTest::newRow("saved while an import holds the folder") << "held";
}

// The window is open on the first edition while the second is imported (or
// while an import holds the folder): its save leaves the review file as the
// import wrote it (the statuses carried over) and keeps the window's
// statuses under a kept name, saying so; a second save goes to the same
// kept file.
void TestImporterReaders::windowOpenDuringAnImport() {
    QFETCH(QString, moment);
    Studied study;
    vel::MessageBox::clear();
    vel::test::Program program(study.folder());
    program.activate({vel::mrYes});
    vel::TMainForm& f = program.form();
    QCOMPARE(f.QuestionCount, 12);
    QCOMPARE(f.QuestionNo, int16_t(3));
    f.AnswerQuestion(3);
    QByteArray mine = study.review;
    mine[2] = 0;
    vel::fileio::FolderLock holder;
    QByteArray review = study.review;
    if (moment == QLatin1String("after")) {
        const ImportReport report = runImport(study.options);
        QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
        review = readFile(study.path(QStringLiteral("review.Tec")));
        QCOMPARE(review.size(), 16);
    } else {
        qint64 pid = 0;
        QCOMPARE(holder.take(study.program, study.path(vel::importLockName), 0, pid), 0);
    }
    vel::test::takeMessageTexts();
    vel::MessageBox::setNextAnswer(vel::mrOk);
    f.Save1Click();
    // The import kept the earlier review under the first kept name.
    const int n = moment == QLatin1String("after") ? 2 : 1;
    const QString kept = study.path(vel::keptReviewName(QStringLiteral("review.Tec"), n));
    QCOMPARE(readFile(study.path(QStringLiteral("review.Tec"))), review);
    QCOMPARE(readFile(kept), mine);
    QVERIFY(!vel::MessageBox::records().isEmpty());
    QCOMPARE(vel::MessageBox::records().last().kind, vel::MsgKind::Information);
    QStringList texts = vel::test::takeMessageTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[1].contains(QStringLiteral("\r\rThis review's answers are kept in\r\r") + kept),
             qPrintable(texts[1]));
    QVERIFY2(texts[1].contains(moment == QLatin1String("after")
                                   ? QStringLiteral("was replaced while this review was open")
                                   : QStringLiteral("is being written by an import")),
             qPrintable(texts[1]));
    // Saved again, the window writes its kept file again.
    f.AnswerQuestion(3);
    vel::MessageBox::setNextAnswer(vel::mrOk);
    f.Save1Click();
    QCOMPARE(readFile(kept), mine);
    QVERIFY(
        !QFileInfo::exists(study.path(vel::keptReviewName(QStringLiteral("review.Tec"), n + 1))));
    QCOMPARE(readFile(study.path(QStringLiteral("review.Tec"))), review);
}

// The second edition is imported while the offer of the saved review is up:
// the review now belongs to the new pool, and the window opened on the
// first one does not load it.
void TestImporterReaders::importBetweenOfferAndLoad() {
    Studied study;
    vel::MessageBox::clear();
    ImportReport report;
    vel::MessageBox::setOnShow([&](const vel::MessageBox::Record& box) {
        if (box.buttons == vel::MsgButtons::YesNo)
            report = runImport(study.options);
    });
    vel::test::Program program(study.folder());
    program.activate({vel::mrYes});
    vel::MessageBox::setOnShow(nullptr);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    const QStringList texts = vel::test::takeMessageTexts();
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[2].contains(QStringLiteral("was replaced after it was opened")),
             qPrintable(texts[2]));
    vel::TMainForm& f = program.form();
    QCOMPARE(f.QuestionCount, 12);
    for (int q = 1; q <= 12; ++q)
        QCOMPARE(int(f.AnswerStatus[q]), 255);
    QCOMPARE(f.QuestionNo, int16_t(1));
}

QTEST_MAIN(TestImporterReaders)
#include "tst_importer_readers.moc"
