// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/ReaderProtocol.h"

#include "importer/Figures.h"

#include <algorithm>
#include <cstring>
#include <QtEndian>

namespace vel::importer {
namespace {

// Turns an input's reading, or one fitted picture, into a single byte string and back. An encoder
// writes an opening mark, the fields through Writer and an end mark; its decoder checks the
// opening mark and takes the fields through Reader in the same order. Nothing in the bytes names a
// field, so a change to one side needs the same change in the other. A failed Reader stays failed,
// so the decoders read on with harmless values, ask once at the end whether all went well, and
// only then touch the caller's results.
const QByteArray inputMagic = QByteArrayLiteral("velmora-read input 2\n");
const QByteArray pictureMagic = QByteArrayLiteral("velmora-read picture 1\n");
const QByteArray endMark = QByteArrayLiteral("\nend\n");

// Numbers take eight bytes, low byte first; strings and lists carry their size in front. Pixels
// are the exception: their size follows from the width and height.
class Writer {
public:
    void number(qint64 n) {
        char b[8];
        qToLittleEndian<qint64>(n, b);
        out.append(b, 8);
    }
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        // The size counts UTF-8 bytes, not the string's own units, because Reader moves on by
        // bytes: "é" is one unit but is written as size 2.
        number(utf8.size());
        out.append(utf8);
    }
    void texts(const QStringList& list) {
        number(list.size());
        for (const QString& s : list)
            text(s);
    }
    void findings(const QList<Finding>& list) {
        number(list.size());
        for (const Finding& f : list) {
            text(f.id);
            text(f.text);
        }
    }
    void bytes(const QByteArray& b) {
        number(b.size());
        out.append(b);
    }
    void picture(const FittedPicture& image) {
        // A null picture is two zeros and no pixels, which Reader::picture turns back into a null
        // one.
        if (image.isNull()) {
            number(0);
            number(0);
            return;
        }
        number(image.width);
        number(image.height);
        // No length goes before the pixels, so they must be exactly width * 4 * height bytes;
        // otherwise every later field would be read from the wrong place.
        out.append(image.pixels);
    }
    QByteArray out;
};

// Reads what Writer wrote; every read fails once the bytes run out or a
// value is out of its range, and stays failed.
class Reader {
public:
    explicit Reader(const QByteArray& bytes, qsizetype from) : in(bytes), at(from) {}
    bool ok() const { return good; }
    QString why() const { return problem; }

    // On failure this gives low, not the value found. Counts have low 0, so a loop over a failed
    // count does not run.
    qint64 number(qint64 low, qint64 high) {
        if (!good)
            return low;
        if (in.size() - at < 8)
            return fail(QStringLiteral("it is cut short")), low;
        const qint64 n = qFromLittleEndian<qint64>(in.constData() + at);
        at += 8;
        if (n < low || n > high)
            return fail(QStringLiteral("a value is out of range")), low;
        return n;
    }
    // A count of items each taking at least least bytes.
    qsizetype count(qint64 least) { return qsizetype(number(0, (in.size() - at) / least)); }
    QString text() {
        const qint64 size = number(0, in.size() - at);
        if (!good)
            return {};
        const QString s = QString::fromUtf8(in.constData() + at, qsizetype(size));
        at += qsizetype(size);
        return s;
    }
    // Bytes as written, at most max of them.
    QByteArray bytes(qint64 max) {
        const qint64 size = number(0, std::min<qint64>(max, in.size() - at));
        if (!good)
            return {};
        const QByteArray b = in.mid(at, qsizetype(size));
        at += qsizetype(size);
        return b;
    }
    QStringList texts() {
        QStringList list;
        // Each string costs at least the eight bytes of its length, hence count(8); a finding is
        // two strings, hence 16 below.
        for (qsizetype n = count(8); good && n > 0; --n)
            list.append(text());
        return list;
    }
    QList<Finding> findings() {
        QList<Finding> list;
        for (qsizetype n = count(16); good && n > 0; --n) {
            Finding f;
            f.id = text();
            f.text = text();
            list.append(f);
        }
        return list;
    }
    // A picture no larger than the figure area, or a null one.
    FittedPicture picture() {
        const qint64 width = number(0, figureAreaWidth);
        const qint64 height = number(0, figureAreaHeight);
        // Only 0 by 0 stands for a null picture. One zero side, such as 0 by 5, is a failure.
        if (!good || width == 0 || height == 0) {
            if (good && width != height)
                fail(QStringLiteral("a picture has no size"));
            return {};
        }
        // Four bytes a pixel: 10 by 5 needs 200 bytes. Both sides have passed their range check
        // before they are multiplied.
        const qsizetype size = qsizetype(width * 4 * height);
        if (in.size() - at < size)
            return fail(QStringLiteral("it is cut short")), FittedPicture();
        FittedPicture image;
        image.width = int(width);
        image.height = int(height);
        image.pixels = in.mid(at, size);
        at += size;
        return image;
    }
    bool atEnd() {
        // What is left must equal the end mark exactly, so extra bytes after it fail as well as a
        // missing mark.
        if (good && QByteArrayView(in).sliced(at) != endMark)
            fail(QStringLiteral("it does not end where it should"));
        return good;
    }

private:
    void fail(const QString& why) {
        // Keeps the first reason, the one nearest the cause.
        if (good)
            problem = why;
        good = false;
    }
    // A reference, not a copy: the bytes must outlive the Reader.
    const QByteArray& in;
    qsizetype at;
    bool good = true;
    QString problem;
};

bool begins(const QByteArray& bytes, const QByteArray& magic, QString& why) {
    if (bytes.startsWith(magic))
        return true;
    why = bytes.isEmpty() ? QStringLiteral("it is empty")
                          : QStringLiteral("it does not begin as one");
    return false;
}

} // namespace

QByteArray encodeInputRead(const InputRead& read) {
    Writer w;
    // The pictures' pixels and their sources' PNG files are most of it:
    // room for them from the start.
    qsizetype pictures = 0;
    for (const PoolSource& pool : read.pools) {
        for (const DocumentPicture& image : pool.images)
            pictures += image.picture.pixels.size() + image.sourcePng.size();
    }
    // The extra 1 MiB is room for the text and numbers; a longer reading just makes the array
    // grow.
    w.out.reserve(pictures + 1024 * 1024);
    w.out.append(inputMagic);
    w.text(read.error);
    w.number(read.pools.size());
    for (const PoolSource& pool : read.pools) {
        w.text(pool.source);
        w.text(pool.note);
        w.number(pool.order == QuestionOrder::ById ? 1 : 0);
        const ParsedText& p = pool.parsed;
        w.number(p.questions.size());
        for (const Question& q : p.questions) {
            w.text(q.id);
            w.number(q.key);
            w.text(q.text);
            // The answers go without a count, since the decoder fills as many as a new Question
            // holds.
            for (const QString& a : q.answers)
                w.text(a);
        }
        // Titles first, then citations, as the decoder expects. A hash has no fixed order, so
        // equal readings may give different bytes; the keys travel along, so the tables come back
        // equal.
        for (const QHash<QString, QString>* table : {&p.titles, &p.citations}) {
            w.number(table->size());
            for (auto it = table->cbegin(); it != table->cend(); ++it) {
                w.text(it.key());
                w.text(it.value());
            }
        }
        w.texts(p.deleted);
        w.findings(p.refusals);
        w.findings(p.warnings);
        w.number(p.endLine);
        w.text(p.edition);
        w.text(p.errata);
        w.number(pool.images.size());
        for (const DocumentPicture& image : pool.images) {
            w.text(image.relId);
            w.number(image.position);
            w.text(image.member);
            w.text(image.problem);
            w.picture(image.picture);
            w.bytes(image.sourcePng);
        }
    }
    w.out.append(endMark);
    return w.out;
}

bool decodeInputRead(const QByteArray& bytes, InputRead& read, QString& why,
                     qsizetype poolsAtMost) {
    if (!begins(bytes, inputMagic, why))
        return false;
    Reader r(bytes, inputMagic.size());
    InputRead out;
    out.error = r.text();
    // Every pool is checked against every other of its run, so a reading
    // of many would take time and memory by their square.
    const qsizetype pools = r.count(8);
    // A failed count gives 0 pools and falls through to atEnd, which reports the reason. The limit
    // is checked before any pool is read.
    if (r.ok() && pools > poolsAtMost) {
        why = QStringLiteral("it gives %1 pools, where its input holds at most %2")
                  .arg(pools)
                  .arg(poolsAtMost);
        return false;
    }
    for (qsizetype n = pools; r.ok() && n > 0; --n) {
        PoolSource pool;
        pool.source = r.text();
        pool.note = r.text();
        pool.order = r.number(0, 1) == 1 ? QuestionOrder::ById : QuestionOrder::AsGiven;
        ParsedText& p = pool.parsed;
        // The least a question takes is 56 bytes: 24 for the id's length, the key and the text's
        // length, and 32 for the answers' lengths.
        for (qsizetype q = r.count(56); r.ok() && q > 0; --q) {
            Question question;
            question.id = r.text();
            question.key = int(r.number(0, 4));
            question.text = r.text();
            for (QString& a : question.answers)
                a = r.text();
            p.questions.append(question);
        }
        for (QHash<QString, QString>* table : {&p.titles, &p.citations}) {
            for (qsizetype t = r.count(16); r.ok() && t > 0; --t) {
                // The key is read in a statement of its own because C++ does not fix the order in
                // which a call's arguments are evaluated. A key given twice keeps its later value.
                const QString key = r.text();
                table->insert(key, r.text());
            }
        }
        p.deleted = r.texts();
        p.refusals = r.findings();
        p.warnings = r.findings();
        p.endLine = int(r.number(-1, maxSourceLines));
        p.edition = r.text();
        p.errata = r.text();
        for (qsizetype i = r.count(40); r.ok() && i > 0; --i) {
            DocumentPicture image;
            image.relId = r.text();
            image.position = int(r.number(0, maxSourceLines));
            image.member = r.text();
            image.problem = r.text();
            image.picture = r.picture();
            image.sourcePng = r.bytes(maxSourcePngBytes);
            pool.images.append(image);
        }
        out.pools.append(pool);
    }
    // The loops above stop early on a failure without reporting it; this is where it comes out.
    if (!r.atEnd()) {
        why = r.why();
        return false;
    }
    // Assigned only here, so a refused reading leaves the caller's object as it was.
    read = out;
    return true;
}

// Writes both the message and the picture unchecked; the decoder insists on exactly one of them.
QByteArray encodePictureRead(const FittedPicture& picture, const QString& error) {
    Writer w;
    w.out = pictureMagic;
    w.text(error);
    w.picture(picture);
    w.out.append(endMark);
    return w.out;
}

bool decodePictureRead(const QByteArray& bytes, FittedPicture& picture, QString& error,
                       QString& why) {
    if (!begins(bytes, pictureMagic, why))
        return false;
    Reader r(bytes, pictureMagic.size());
    const QString message = r.text();
    const FittedPicture image = r.picture();
    if (!r.atEnd()) {
        why = r.why();
        return false;
    }
    // Equal means both or neither: an empty message with a null picture, or a message together
    // with a picture. Either is refused.
    if (message.isEmpty() == image.isNull()) {
        why = QStringLiteral("it gives neither a picture nor a message");
        return false;
    }
    picture = image;
    error = message;
    return true;
}

} // namespace vel::importer
