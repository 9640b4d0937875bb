// SPDX-License-Identifier: GPL-3.0-or-later
// The review file as evidence: what lies at its name told apart, used only
// when it fits its pool, dated on the UTC day of its modification time, by
// either opening.

#include "study/ReviewEvidence.h"

#include <ctime>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <sys/stat.h>

using namespace vel;
using Outcome = ReviewFileRead::Outcome;

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(ReviewOpening)

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Late on the evening of 2026-03-01 in UTC: the next day east of Greenwich.
const QDateTime saved(QDate(2026, 3, 1), QTime(23, 30), QTimeZone::utc());

} // namespace

class TestStudyReview : public QObject {
    Q_OBJECT
private slots:
    // East of Greenwich, so that a day taken in local time shows.
    void initTestCase() {
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
    }
    void whatLiesAtTheName_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<ReviewOpening>("opening");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("size"); // for WrongSize
        for (const ReviewOpening opening : {ReviewOpening::AsTheWindow, ReviewOpening::ReadOnly}) {
            const char* how = opening == ReviewOpening::AsTheWindow ? "as the window" : "read only";
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", name, how);
            };
            row("nothing") << "nothing" << opening << Outcome::None << qint64(0);
            row("fits") << "fits" << opening << Outcome::Used << qint64(0);
            row("another spelling") << "upper" << opening << Outcome::Used << qint64(0);
            row("the user's link") << "link" << opening << Outcome::Used << qint64(0);
            row("one byte short") << "short" << opening << Outcome::WrongSize << qint64(5);
            // A longer file was written for another pool or edition.
            row("one byte more") << "long" << opening << Outcome::WrongSize << qint64(7);
            row("empty") << "empty" << opening << Outcome::WrongSize << qint64(0);
            row("a FIFO") << "fifo" << opening << Outcome::NotAFile << qint64(0);
            row("a folder") << "folder" << opening << Outcome::NotAFile << qint64(0);
        }
        // A read-only file gives its evidence to a reader that never writes.
        QTest::newRow("read-only, read only")
            << "read-only" << ReviewOpening::ReadOnly << Outcome::Used << qint64(0);
    }
    void whatLiesAtTheName() {
        QFETCH(QString, what);
        QFETCH(ReviewOpening, opening);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QByteArray statuses("\x00\x03\xff\x00\x01\xff", 6);
        const QString name =
            folder + (what == QLatin1String("upper") ? QStringLiteral("REVIEW.TEC")
                                                     : QStringLiteral("review.Tec"));
        const QByteArray path = QFile::encodeName(name);
        if (what == QLatin1String("fits") || what == QLatin1String("upper") ||
            what == QLatin1String("read-only"))
            QVERIFY(write(name, statuses));
        if (what == QLatin1String("short"))
            QVERIFY(write(name, statuses.left(5)));
        if (what == QLatin1String("long"))
            QVERIFY(write(name, statuses + "x"));
        if (what == QLatin1String("empty"))
            QVERIFY(write(name, QByteArray()));
        if (what == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        QString dated = name;
        if (what == QLatin1String("link")) {
            dated = folder + QStringLiteral("saved.bin");
            QVERIFY(write(dated, statuses));
            QVERIFY(QFile::link(dated, name));
        }
        if (QFileInfo(dated).isFile()) {
            QFile file(dated);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(saved, QFileDevice::FileModificationTime));
        }
        if (what == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(name, QFile::ReadOwner));

        const ReviewFileRead read = readReviewFile(folder, QStringLiteral("Tec"), 6, opening);
        QCOMPARE(read.outcome, outcome);
        QCOMPARE(read.name, name);
        QCOMPARE(read.used(), outcome == Outcome::Used);
        if (outcome == Outcome::WrongSize)
            QCOMPARE(read.size, size);
        if (outcome == Outcome::NotAFile)
            QVERIFY(read.error != 0);
        if (read.used()) {
            QCOMPARE(read.evidence.statuses, statuses);
            // The day of the file the name leads to, in UTC.
            QCOMPARE(read.evidence.day, QDate(2026, 3, 1));
        } else {
            QVERIFY(read.evidence.statuses.isEmpty());
            QVERIFY(!read.evidence.day.isValid());
        }
    }
};

QTEST_GUILESS_MAIN(TestStudyReview)
#include "tst_study_review.moc"
