// SPDX-License-Identifier: GPL-3.0-or-later
// Every time limit of the importer reached on a clock the test steps on, and
// the bounds a document as a whole is held to.

#include "importer/Deadline.h"
#include "importer/Limits.h"
#include "importer/PublishedText.h"
#include "ImporterFixtures.h"
#include "reader/Pdf.h"
#include "reader/ReadInput.h"
#include "support/MadeDocuments.h"

#include <QPainter>

using namespace vel::importertest;

namespace {

// Pages of a short pool's text, with a picture drawn below the text on each.
QByteArray pagesWithPictures(int pages) {
    vel::test::PdfCanvas canvas(10);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QStringList text = generatedText(u'T', 1, 1, 2);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            canvas.writer().newPage();
        if (p == 0) {
            for (qsizetype i = 0; i < text.size(); ++i)
                canvas.painter().drawText(72, 72 + int(i) * 14, text[i]);
        }
        canvas.painter().drawImage(QRectF(72, 500, 40, 20), picture);
    }
    return canvas.finish();
}

} // namespace

class TestImporterLimits : public QObject {
    Q_OBJECT
private slots:
    void deadlineOnTheClockGiven();
    void eachTimeLimitReached_data();
    void eachTimeLimitReached();
};

namespace {

// What is left of a deadline's time, never below 0.
qint64 remaining(const Deadline& deadline) {
    return std::max<qint64>(0, deadline.limit() - deadline.elapsed());
}

} // namespace

void TestImporterLimits::deadlineOnTheClockGiven() {
    const SteppingClock clock(1000);
    const ClockOverride over(clock);
    const Deadline deadline(2500);      // made at 1 s
    QVERIFY(!deadline.passed());        // 2 s: 1 s gone
    QVERIFY(!deadline.passed());        // 3 s
    QCOMPARE(deadline.elapsed(), 3000); // 4 s
    QVERIFY(deadline.passed());         // 5 s: 4 s gone
    QCOMPARE(remaining(deadline), 0);
}

void TestImporterLimits::eachTimeLimitReached_data() {
    QTest::addColumn<QString>("reader");
    // Each read meets its limit on the stepped clock; on the steady clock it
    // takes a fraction of a second.
    QTest::newRow("PDF text") << QStringLiteral("text");
    QTest::newRow("PDF pictures in page order") << QStringLiteral("pictures");
    QTest::newRow("PDF pictures read ahead") << QStringLiteral("read ahead");
}

void TestImporterLimits::eachTimeLimitReached() {
    QFETCH(QString, reader);
    const QByteArray bytes = pagesWithPictures(12);
    const QString path = QStringLiteral("pool.pdf");
    PdfText text;
    QString error;
    QVERIFY2(readPdfText(bytes, path, text, error), qPrintable(error));
    const int endOfText = int(parsePublishedText(text.lines).endLine);
    QVERIFY(endOfText > 0);
    QList<DocumentPicture> pictures;
    if (reader == QLatin1String("pictures")) {
        QVERIFY2(readPdfPictures(bytes, path, text, endOfText, pictures, error), qPrintable(error));
        QCOMPARE(pictures.size(), 12);
    }

    // A second of the clock passes at every look at it.
    const SteppingClock clock(1001);
    const ClockOverride over(clock);
    pictures.clear();
    error.clear();
    bool read = false;
    if (reader == QLatin1String("text")) {
        PdfText late;
        read = readPdfText(bytes, path, late, error);
    } else if (reader == QLatin1String("pictures")) {
        read = readPdfPictures(bytes, path, text, endOfText, pictures, error);
    } else {
        PdfPictureReader ahead(bytes, path);
        read = ahead.read(text, endOfText, pictures, error);
    }
    QVERIFY(!read);
    QCOMPARE(error, QStringLiteral("pool.pdf takes longer than %1 seconds to read; it is not read")
                        .arg(maxPdfSeconds));
}

QTEST_MAIN(TestImporterLimits)
#include "tst_importer_limits.moc"
