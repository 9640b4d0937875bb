// SPDX-License-Identifier: GPL-3.0-or-later
// What velmora-progress writes and what it refuses to read: its pictures go
// only over a regular file or nothing (a link followed only where the user
// made it and it leads to a file of theirs, into no folder that is another
// user's link); a FIFO or a folder at the review file's name is told, not
// taken for no review; a pool past the program's own bound is told as such.
// Its PNG holds the picture's pixels as they are, whatever its size.
//
// The links of another user need the right to give a link away: as root
// the test makes them for user nobody; as another user those rows skip.

#include "format/PoolLimits.h"
#include "progress/Progress.h"
#include "progress/ProgressPicture.h"
#include "progress/ProgressText.h"
#include "ProgressFixtures.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using progress_test::makePool;
using progress_test::writeFile;
using namespace vel::progress;

namespace {

constexpr uid_t nobody = 65534;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool linkOf(const QString& target, const QString& link, bool another) {
    if (!QFile::link(target, link))
        return false;
    return !another || ::lchown(QFile::encodeName(link).constData(), nobody, nobody) == 0;
}

} // namespace

class TestProgressOutputs : public QObject {
    Q_OBJECT

private slots:
    void pictureOverWhatLiesThere_data();
    void pictureOverWhatLiesThere();
    void whatLiesAtTheReviewName_data();
    void whatLiesAtTheReviewName();
    void poolPastTheProgramsBound();
    void pngHoldsThePixels_data();
    void pngHoldsThePixels();
};

void TestProgressOutputs::pictureOverWhatLiesThere_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << "nothing" << true << "";
    QTest::newRow("a regular file") << "file" << true << "";
    QTest::newRow("a FIFO") << "fifo" << false << "it is no regular file";
    QTest::newRow("a folder") << "folder" << false << "it is a folder";
    QTest::newRow("the user's link to a file of theirs") << "own link" << true << "";
    QTest::newRow("another user's link")
        << "other link" << false << "it is a symbolic link the program does not follow";
    QTest::newRow("a folder that is another user's link")
        << "other folder link" << false << "it is a symbolic link of another user's";
}

// The picture is written, or the command says why not and exits 3 with
// whatever lies there as it was (and what a link leads to untouched).
void TestProgressOutputs::pictureOverWhatLiesThere() {
    QFETCH(QString, what);
    QFETCH(bool, written);
    QFETCH(QString, message);
    if (what.startsWith(QStringLiteral("other")) && ::geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("program/POOLS/NOVICE.TST"), makePool({{2, 2}})));
    const QString elsewhere = dir.filePath("elsewhere.png");
    QVERIFY(writeFile(elsewhere, "the learner's own file"));
    QString picture = dir.filePath("out.png");
    const QByteArray name = QFile::encodeName(picture);
    if (what == "file")
        QVERIFY(writeFile(picture, "an older picture"));
    else if (what == "fifo")
        QVERIFY(::mkfifo(name.constData(), 0644) == 0);
    else if (what == "folder")
        QVERIFY(QDir().mkpath(picture));
    else if (what == "own link")
        QVERIFY(linkOf(elsewhere, picture, false));
    else if (what == "other link")
        QVERIFY(linkOf(elsewhere, picture, true));
    else if (what == "other folder link") {
        QVERIFY(QDir().mkpath(dir.filePath("shared")));
        QVERIFY(linkOf(dir.filePath("shared"), dir.filePath("via"), true));
        picture = dir.filePath("via/out.png");
    }

    QProcess p;
    p.start(QStringLiteral(VELMORA_PROGRESS_EXE),
            {dir.filePath("program"), QStringLiteral("--png"), picture});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitCode(), written ? 0 : 3);
    if (!written) {
        QVERIFY2(err.contains(
                     QStringLiteral("velmora-progress: cannot write %1: %2").arg(picture, message)),
                 qPrintable(err));
        QCOMPARE(readAll(elsewhere), QByteArray("the learner's own file"));
        if (what == "fifo") {
            struct stat info {};
            QVERIFY(::lstat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("shared/out.png")));
        return;
    }
    QVERIFY2(!err.contains(QStringLiteral("velmora-progress:")), qPrintable(err));
    const QString file = what == "own link" ? elsewhere : picture;
    QVERIFY(readAll(file).startsWith("\x89PNG"));
    QCOMPARE(QFileInfo(picture).isSymLink(), what == "own link");
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"elsewhere.png", "out.png"}));
}

void TestProgressOutputs::whatLiesAtTheReviewName_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a folder") << false;
}

// Told, and the pool shown with every question unanswered; never waited on.
void TestProgressOutputs::whatLiesAtTheReviewName() {
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{2, 2}})));
    const QByteArray name = QFile::encodeName(dir.filePath("review.Nov"));
    QVERIFY(fifo ? ::mkfifo(name.constData(), 0644) == 0 : ::mkdir(name.constData(), 0755) == 0);
    const QString folder = dir.path() + u'/';
    const FolderProgress f = readFolder(folder);
    QCOMPARE(f.pools.size(), 1);
    QVERIFY(f.pools[0].review.present);
    QVERIFY(!f.pools[0].review.used);
    QCOMPARE(f.pools[0].total.unanswered, 4);
    const Report r = report(folder, f);
    QCOMPARE(r.exitCode, int(ExitUnreadable));
    QCOMPARE(r.err, QStringList{QStringLiteral("velmora-progress: the review file %1review.Nov "
                                               "cannot be read: it is not a regular file. It "
                                               "is not used.")
                                    .arg(folder)});
}

// A file past the program's own bound is told with the bound, not with a
// bare "Cannot open file".
void TestProgressOutputs::poolPastTheProgramsBound() {
    QTemporaryDir dir;
    const QString path = dir.filePath("POOLS/NOVICE.TST");
    QVERIFY(writeFile(path, makePool({{2, 2}})));
    QVERIFY(::truncate(QFile::encodeName(path).constData(), vel::maxPoolFileBytes + 1) == 0);
    const FolderProgress f = readFolder(dir.path() + u'/');
    QCOMPARE(f.pools.size(), 1);
    const PoolProgress& p = f.pools[0];
    QCOMPARE(p.state, PoolState::Unreadable);
    QCOMPARE(p.problem, QStringLiteral("%1 holds %2 bytes, more than any question pool (at most "
                                       "16777216)")
                            .arg(path)
                            .arg(vel::maxPoolFileBytes + 1));
}

void TestProgressOutputs::pngHoldsThePixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fill");
    // The rows go in strips of at least 64, at most four: one strip, strips
    // of unequal rows, a last strip of a single row's difference.
    const QSize sizes[] = {{1, 1}, {3, 2}, {960, 127}, {961, 257}, {2, 4 * 64 + 3}};
    for (const QSize& size : sizes)
        for (const char* fill : {"one colour", "noise", "runs"})
            QTest::addRow("%dx%d %s", size.width(), size.height(), fill) << size << fill;
}

void TestProgressOutputs::pngHoldsThePixels() {
    QFETCH(QSize, size);
    QFETCH(QString, fill);
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(2835);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           fill == QLatin1String("one colour") ? qRgb(0xfa, 0xf8, 0xf0)
                           : fill == QLatin1String("noise")
                               ? 0xff000000u | random.bounded(0x1000000u)
                               : qRgb((x / 7) * 31 % 256, (y / 3) * 17 % 256, (x + y) % 256));
    const QByteArray png = pngOfPicture(image);
    QImage read;
    QVERIFY(read.loadFromData(png, "PNG"));
    QCOMPARE(read.size(), size);
    QCOMPARE(read.dotsPerMeterX(), 3780);
    QCOMPARE(read.dotsPerMeterY(), 2835);
    QCOMPARE(read.convertToFormat(QImage::Format_RGB32), image);

    // The rows are one zlib stream whose check holds: IHDR and pHYs come
    // before the one IDAT.
    const qsizetype at = png.indexOf("IDAT");
    QVERIFY(at > 0);
    const QByteArray length = png.mid(at - 4, 4);
    const quint32 n = (quint32(uchar(length[0])) << 24) | (quint32(uchar(length[1])) << 16) |
                      (quint32(uchar(length[2])) << 8) | quint32(uchar(length[3]));
    const qsizetype rows = qsizetype(size.height()) * (1 + 3 * size.width());
    QByteArray stream;
    for (int shift : {24, 16, 8, 0})
        stream.append(char(rows >> shift));
    stream += png.mid(at + 4, n);
    QCOMPARE(qUncompress(stream).size(), rows);
}

QTEST_GUILESS_MAIN(TestProgressOutputs)
#include "tst_progress_outputs.moc"
