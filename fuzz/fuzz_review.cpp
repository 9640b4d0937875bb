// SPDX-License-Identifier: GPL-3.0-or-later
// Review files: any bytes as the saved review of a pool. The loader reads
// them against pools of several sizes; then the main window opens one of
// four pools (1, 4, 31 or 700 questions, chosen by the file's length), is
// told Yes to the offer of the saved review, and the review that stands must
// agree with the bytes: loaded whole and recounted, or, for a file shorter
// than the pool, refused with the load report and the fresh review kept.
// The bytes past the pool's length then drive a few clicks.

#include "files/FileIO.h"
#include "format/ReviewFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <QDir>
#include <QFile>

using namespace vel;
using namespace vel::fuzz;

namespace {

constexpr int maxClicks = 64;

struct PoolFixture {
    const char* argument; // the menu argument of OpenPool
    const char* file;     // in POOLS
    const char* letters;  // of the review file, as the load forms them
    QStringList lines;
};

QList<PoolFixture>& pools() {
    static QList<PoolFixture> list = {
        // The file's length modulo 4 chooses: 700 questions for 0, ...
        {"NOVICE.TSTNovice - Element 2", "NOVICE.TST", "Nov",
         test::generatedPool({11, 3, 7, 1, 11, 9, 5, 8, 4, 11}, 10)},
        {"TECH.TSTTechnician - Element 3A", "TECH.TST", "Tec", test::generatedPool({1}, 1)},
        {"GENERAL.TSTGeneral - Element 3B", "GENERAL.TST", "Gen", test::fourQuestionPool()},
        {"ADVANCED.TSTAdvanced - Element 4A", "ADVANCED.TST", "Adv",
         test::generatedPool({11, 11, 9}, 1)},
    };
    return list;
}

// The pool files, written once.
const QList<test::PoolShape>& shapes() {
    static const QList<test::PoolShape> list = [] {
        QList<test::PoolShape> made;
        for (const PoolFixture& pool : pools()) {
            session().folder.writePool(QLatin1String(pool.file), pool.lines);
            QList<QByteArray> lines;
            for (const QString& line : pool.lines)
                lines.append(line.toLatin1());
            made.append(test::PoolShape::read(lines));
        }
        return made;
    }();
    return list;
}

// Removes the review file of the letters under every spelling of its name.
void removeReviewFiles(const QString& dir, const QString& letters) {
    const QString name = QStringLiteral("review.") + letters;
    for (const QString& entry : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            QFile::remove(dir + entry);
    }
}

void checkCounts(const QByteArray& statuses, const char* during) {
    const ReviewCounts counts = countReview(statuses);
    int right = 0, wrong = 0, toGo = 0, first = 0, last = 0;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const auto status = static_cast<unsigned char>(statuses[i]);
        if (status == 255) {
            ++toGo;
            first = first == 0 ? static_cast<int>(i + 1) : first;
            last = static_cast<int>(i + 1);
        } else if (status == 0) {
            ++right;
        } else {
            ++wrong;
        }
    }
    require(counts.right == right && counts.wrong == wrong && counts.toGo == toGo &&
                counts.first == first && counts.last == last &&
                counts.right + counts.wrong + counts.toGo == statuses.size(),
            QStringLiteral("%1: countReview gives %2/%3/%4 first %5 last %6 for %7 statuses")
                .arg(QLatin1String(during))
                .arg(counts.right)
                .arg(counts.wrong)
                .arg(counts.toGo)
                .arg(counts.first)
                .arg(counts.last)
                .arg(statuses.size()));
}

// The loader on its own, against several pool lengths.
void checkLoader(const QByteArray& bytes) {
    static QTemporaryDir scratch;
    const QString dir = scratch.path() + QLatin1Char('/');
    removeReviewFiles(dir, QStringLiteral("Nov"));
    QFile file(dir + QStringLiteral("REVIEW.NOV"));
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
            QStringLiteral("cannot write the review file"));
    file.close();
    const int length = static_cast<int>(bytes.size());
    for (const int count : {1, 2, 4, 31, 700, length - 1, length, length + 1}) {
        if (count < 1 || count > maxQuestions)
            continue;
        QByteArray loaded = "untouched";
        const int error = loadReviewFile(dir, QStringLiteral("Nov"), count, loaded);
        if (length >= count) {
            require(error == 0 && loaded == bytes.first(count),
                    QStringLiteral("a file of %1 bytes loaded for %2 questions gives error %3")
                        .arg(length)
                        .arg(count)
                        .arg(error));
            checkCounts(loaded, "the loader");
        } else {
            require(error == ioErrEndOfFile && loaded == "untouched",
                    QStringLiteral("a file of %1 bytes loaded for %2 questions gives error %3")
                        .arg(length)
                        .arg(count)
                        .arg(error));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ensureApplication();
    checkLoader(bytes);

    Session& s = session();
    TMainForm& form = s.form();
    const int which = static_cast<int>(size % 4);
    const PoolFixture& pool = pools()[which];
    const test::PoolShape& shape = shapes()[which];
    const int count = shape.count();

    // The name in one of the spellings a review file may have on disk.
    const QString letters = QLatin1String(pool.letters);
    const QString spelling[] = {QStringLiteral("review.") + letters,
                                QStringLiteral("REVIEW.") + letters.toUpper(),
                                QStringLiteral("review.") + letters.toUpper()};
    removeReviewFiles(s.folder.path(), letters);
    s.folder.write(spelling[(size / 4) % 3], bytes);

    MessageBox::clear();
    MessageBox::setNextAnswer(mrYes);
    bool opened = false;
    try {
        opened = form.OpenPool(QLatin1String(pool.argument));
    } catch (const std::exception& error) {
        fail(QStringLiteral("opening the pool raised '%1'").arg(QString::fromUtf8(error.what())));
    }
    require(opened, QStringLiteral("the pool was not opened"));

    // The offer, and the load report for a file shorter than the pool.
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    const bool whole = bytes.size() >= count;
    require(!boxes.isEmpty() && boxes[0].text == savedReviewOfferText() && boxes[0].answer == mrYes,
            QStringLiteral("the saved review was not offered"));
    if (whole) {
        require(boxes.size() == 1,
                QStringLiteral("the load showed %1").arg(test::describe(boxes.last())));
    } else {
        const QString report =
            loadFailureText(ioErrEndOfFile, reviewFileName(form.ProgramDir, letters));
        require(boxes.size() == 2 && boxes[1].text == report &&
                    boxes[1].kind == MsgKind::Information,
                QStringLiteral("a short file showed %1").arg(test::describe(boxes.last())));
    }

    // The statuses that stand: the file's, or the fresh review's.
    int firstOpen = 0;
    for (int q = 1; q <= count; ++q) {
        const auto want = whole ? static_cast<uint8_t>(bytes[q - 1]) : stUnanswered;
        require(
            form.AnswerStatus[q] == want,
            QStringLiteral("status %1 is %2, not %3").arg(q).arg(form.AnswerStatus[q]).arg(want));
        if (firstOpen == 0 && want == stUnanswered)
            firstOpen = q;
    }
    const QString broken = test::checkReview(form, shape);
    require(broken.isEmpty(), QStringLiteral("after the load: ") + broken);
    // The view moves on to the first unanswered question, if there is one
    // after question 1.
    require(form.QuestionNo == (firstOpen > 1 ? firstOpen : 1),
            QStringLiteral("the load shows question %1, the first unanswered is %2")
                .arg(form.QuestionNo)
                .arg(firstOpen));
    // The file is read, never written.
    require(s.folder.read(spelling[(size / 4) % 3]) == bytes,
            QStringLiteral("the review file changed on loading"));

    if (bytes.size() > count)
        walk(form, shape, QByteArrayView(bytes).sliced(count), maxClicks);
    return 0;
}
