// SPDX-License-Identifier: GPL-3.0-or-later
// The pool format pinned by one round trip: every pool of the tests, the
// sample pool and the pools the importer makes of the published ones read to
// a model, written back by the importer's writer and read again give the
// same model; the importer's own files come back byte for byte, and the
// model the importer wrote is the one read from its file.

#include "format/Pool.h"
#include "ImporterFixtures.h"

#include <QDirIterator>

using namespace vel;
using namespace vel::importertest;

Q_DECLARE_METATYPE(vel::Pool)

namespace {

// Where two pools first differ, for a failure message.
QString difference(const Pool& a, const Pool& b) {
    if (a.letter != b.letter || a.subelements.size() != b.subelements.size())
        return QStringLiteral("letters %1/%2, %3/%4 sub-elements")
            .arg(a.letter)
            .arg(b.letter)
            .arg(a.subelements.size())
            .arg(b.subelements.size());
    for (qsizetype s = 0; s < a.subelements.size(); ++s) {
        const Subelement& x = a.subelements[s];
        const Subelement& y = b.subelements[s];
        if (x.id != y.id || x.title != y.title || x.line != y.line ||
            x.groups.size() != y.groups.size())
            return QStringLiteral("sub-element %1: '%2' '%3' at %4 / '%5' '%6' at %7")
                .arg(s + 1)
                .arg(x.id, x.title)
                .arg(x.line)
                .arg(y.id, y.title)
                .arg(y.line);
        for (qsizetype g = 0; g < x.groups.size(); ++g) {
            const Group& p = x.groups[g];
            const Group& r = y.groups[g];
            if (p.id != r.id || p.title != r.title || p.line != r.line ||
                p.questions.size() != r.questions.size())
                return QStringLiteral("group '%1' '%2' at %3 / '%4' '%5' at %6")
                    .arg(p.id, p.title)
                    .arg(p.line)
                    .arg(r.id, r.title)
                    .arg(r.line);
            for (qsizetype q = 0; q < p.questions.size(); ++q) {
                if (!(p.questions[q] == r.questions[q]))
                    return QStringLiteral("question %1 ('%2' / '%3'): '%4' / '%5'")
                        .arg(p.questions[q].number)
                        .arg(p.questions[q].id, r.questions[q].id, p.questions[q].text,
                             r.questions[q].text);
            }
        }
    }
    return QString();
}

// The importer's model as the file it wrote reads back: the numbers and
// lines are the file's, and the Extra pool's question lines carry no ids.
Pool asRead(Pool made, const Pool& read) {
    for (qsizetype s = 0; s < made.subelements.size() && s < read.subelements.size(); ++s) {
        Subelement& sub = made.subelements[s];
        sub.line = read.subelements[s].line;
        for (qsizetype g = 0; g < sub.groups.size() && g < read.subelements[s].groups.size(); ++g) {
            Group& group = sub.groups[g];
            const Group& other = read.subelements[s].groups[g];
            group.line = other.line;
            for (qsizetype q = 0; q < group.questions.size() && q < other.questions.size(); ++q) {
                group.questions[q].number = other.questions[q].number;
                group.questions[q].line = other.questions[q].line;
                if (made.letter == u'E')
                    group.questions[q].id.clear();
            }
        }
    }
    return made;
}

void addRow(const QString& name, const QByteArray& bytes, QChar letter, const Pool& made = {}) {
    QTest::newRow(qPrintable(name)) << bytes << letter << !made.letter.isNull() << made;
}

// The pools of one importer run, checked but not written.
void addImported(const QString& name, const QStringList& inputs, ImportOptions options = {}) {
    QTemporaryDir dir;
    options.checkOnly = true;
    const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), inputs, options);
    QVERIFY2(!report.pools.isEmpty(), qPrintable(errors(report)));
    for (const PoolReport& pool : report.pools) {
        QVERIFY2(!pool.refused(), qPrintable(name + QStringLiteral(": ") + errors(report)));
        addRow(name + u' ' + pool.fileName(), pool.bytes, pool.pool.letter, pool.pool);
    }
}

} // namespace

class TestImporterRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void modelBytesModel_data();
    void modelBytesModel();
};

void TestImporterRoundTrip::modelBytesModel_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("imported"); // written by the importer
    QTest::addColumn<Pool>("made");     // the importer's model of it

    // The pools of the tests, under every title letter.
    const QList<std::pair<QString, QStringList>> fixtures = {
        {QStringLiteral("four questions"), test::fourQuestionPool()},
        {QStringLiteral("one question"), test::generatedPool({1}, 1)},
        {QStringLiteral("ten sub-elements"), test::generatedPool(QList<int>(10, 1), 1)},
        {QStringLiteral("eleven groups"), test::generatedPool({11, 2}, 1)},
        {QStringLiteral("700 questions"), test::generatedPool(QList<int>(10, 7), 10)},
        {QStringLiteral("two empty lines after"), test::fourQuestionPool()
                                                      << QString() << QString()},
    };
    for (const auto& [name, lines] : fixtures) {
        for (const char* letter : {"N", "T", "G", "A", "E"})
            addRow(name + u' ' + QLatin1String(letter), test::poolText(lines), QChar(*letter));
    }

    // The seed pools of the pool fuzz target (made from the tests' fixtures
    // and the inputs that once found faults; a NUL byte ends the pool and
    // begins the target's clicks) that the program opens, and the sample
    // pool the program folder ships with.
    for (const QString& folder : {QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/pool"),
                                  QStringLiteral(VELMORA_SOURCE_DIR "/resources/pools")}) {
        QDirIterator it(folder, QDir::Files);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        for (const QString& file : files) {
            QByteArray bytes = readFile(file);
            if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
                bytes.truncate(nul);
            if (checkPool(readPoolLines(bytes)))
                continue;
            for (const char* letter : {"N", "E"})
                addRow(QFileInfo(file).fileName() + u' ' + QLatin1String(letter), bytes,
                       QChar(*letter));
        }
    }

    // The importer's pools of the published text layout, also of the Extra
    // pool, whose question lines carry no ids.
    QTemporaryDir dir;
    for (const QChar letter : {QChar(u'T'), QChar(u'E')}) {
        const QString file = dir.filePath(QString(letter) + QStringLiteral(".txt"));
        writeFile(file, utf8Text(generatedText(letter, 3, 2, 3)));
        addImported(QStringLiteral("text export"), {file});
    }

    // Debian's hamexam pools, as the set-up imports them.
    const QString hamexam = QStringLiteral("/usr/share/hamexam");
    if (QFileInfo(hamexam + QStringLiteral("/T")).isDir()) {
        ImportOptions options;
        options.pools = QStringLiteral("TG");
        for (const char* t : {"T1", "T2", "T3"})
            options.figures.append({QString(), hamexam + QStringLiteral("/Tpngs/") +
                                                   QLatin1String(t) + QStringLiteral(".png")});
        options.figures.append({QStringLiteral("G7-1"), hamexam + QStringLiteral("/Gpngs/G1.png")});
        addImported(QStringLiteral("hamexam"), {hamexam}, options);
    }

    // The publisher's documents: the pools in force and the earlier editions.
    const QStringList documents{poolInForce(QStringLiteral("technician-2026-2030.pdf")),
                                poolInForce(QStringLiteral("general-2023-2027-errata6.pdf")),
                                poolInForce(QStringLiteral("extra-2024-2028-errata4.pdf")),
                                earlierEdition(QStringLiteral("technician-2022-2026.docx")),
                                earlierEdition(QStringLiteral("general-2023-2027.docx")),
                                earlierEdition(QStringLiteral("extra-2024-2028.docx"))};
    REQUIRE_DOCUMENTS(documents);
    for (const QString& document : documents)
        addImported(QFileInfo(document).fileName(), {document});
}

void TestImporterRoundTrip::modelBytesModel() {
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, letter);
    QFETCH(bool, imported);
    QFETCH(Pool, made);

    const PoolParse first = parsePool(readPoolLines(bytes), letter);
    QVERIFY2(!first.problem, first.problem ? qPrintable(first.problem->message()) : "");
    QVERIFY(first.pool.questionCount() >= 1);
    const QByteArray written = poolFileBytes(first.pool);
    const PoolParse second = parsePool(readPoolLines(written), letter);
    QVERIFY2(!second.problem, second.problem ? qPrintable(second.problem->message()) : "");
    QVERIFY2(second.pool == first.pool, qPrintable(difference(first.pool, second.pool)));
    if (imported) {
        QCOMPARE(written, bytes);
        const Pool expected = asRead(made, first.pool);
        QVERIFY2(first.pool == expected, qPrintable(difference(expected, first.pool)));
    }
}

QTEST_GUILESS_MAIN(TestImporterRoundTrip)
#include "tst_importer_roundtrip.moc"
