// Writes the seed corpora of the fuzz targets from the test fixtures:
//
//   velmora_fuzz_seeds <source>/fuzz/corpus <source>/resources/pools/NOVICE.TST
//
// The corpora are kept in the repository; run this again only to remake
// them after the fixtures change. Each seed is small, so that the fuzzer's
// input length stays near that of real files.

#include "support/TestSupport.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace vel::test;

namespace {

QString g_root;

void put(const char* target, const QString& name, const QByteArray& bytes) {
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

QStringList with(QStringList lines, qsizetype index, const QString& line) {
    lines[index] = line;
    return lines;
}

// A script for the pool target: the pool to open (0 Novice ... 4 Extra), then
// one byte per click.
QByteArray script(char pool, const QByteArray& clicks) {
    return QByteArray(1, '\0') + QByteArray(1, pool) + clicks;
}

// A pool of short lines with the most sub-elements and groups allowed.
QStringList widestPool() {
    QStringList lines;
    int q = 0;
    for (int s = 1; s <= 10; ++s) {
        lines << QStringLiteral("SUBELEMENT%1 S%1:t").arg(s, 2) << QStringLiteral("11");
        for (int g = 1; g <= 11; ++g) {
            lines << QStringLiteral("GROUP%1%2 G:t").arg(s, 2).arg(QChar(u'A' + g - 1));
            ++q;
            lines << QStringLiteral("%1 Q%2?").arg(q % 100, 2, 10, QLatin1Char('0')).arg(q)
                  << QString::number((q - 1) % 4 + 1) << "A.a"
                  << "B.b"
                  << "C.c"
                  << "D.d";
        }
    }
    return lines;
}

void poolSeeds(const QByteArray& sample) {
    const QStringList four = fourQuestionPool();
    QStringList example = four.mid(0, 22);
    example[9] = QStringLiteral("2. Which part is marked X in Figure N-1?");
    const QByteArray clicks("\x01\x07\x02\x09\x00\x05\x03\x08\x04\x06\x01\x01\x0a\x0b\x02\x03"
                            "\x07\x07\x08\x09\x00\x00\x05\x05\x04\x04\x06\x06\x03\x02\x01\x00",
                            32);

    put("pool", QStringLiteral("four-questions.tst"), poolText(four));
    put("pool", QStringLiteral("example-figure.tst"), poolText(example) + script(0, clicks));
    for (char pool = 0; pool < 5; ++pool)
        put("pool", QStringLiteral("four-questions-pool%1.tst").arg(int(pool)),
            poolText(four) + script(pool, clicks));
    put("pool", QStringLiteral("sample-novice.tst"), sample + script(0, clicks));
    put("pool", QStringLiteral("one-question.tst"),
        poolText(generatedPool({1}, 1)) + script(0, clicks));
    put("pool", QStringLiteral("widest.tst"), poolText(widestPool()) + script(0, clicks + clicks));
    put("pool", QStringLiteral("ten-subelements.tst"),
        poolText(generatedPool(QList<int>(10, 1), 1)) + script(2, clicks));
    put("pool", QStringLiteral("eleven-groups.tst"),
        poolText(generatedPool({11, 2}, 1)) + script(3, clicks));
    put("pool", QStringLiteral("two-blank-lines.tst"),
        poolText(four) + "\r\n\r\n" + script(1, clicks));
    put("pool", QStringLiteral("three-blank-lines.tst"), poolText(four) + "\r\n\r\n\r\n");
    put("pool", QStringLiteral("lone-lf.tst"), poolText(four).replace("\r\n", "\n"));
    put("pool", QStringLiteral("lone-cr.tst"),
        poolText(four).replace("\r\n", "\r") + script(4, clicks));
    put("pool", QStringLiteral("ctrl-z-tail.tst"),
        poolText(four) + "\x1A" + "junk after the end\r\n");
    put("pool", QStringLiteral("no-last-break.tst"), poolText(four).chopped(2));
    put("pool", QStringLiteral("lower-case-keywords.tst"),
        poolText(with(with(four, 0, "subelement 1 Sample:x"), 2, "group 1A Lamps")));
    put("pool", QStringLiteral("long-line.tst"),
        poolText(with(four, 3, QStringLiteral("1. ") + QString(300, QLatin1Char('w')))));
    put("pool", QStringLiteral("signed-numbers.tst"),
        poolText(with(with(four, 1, " +2"), 4, "  1")));
    put("pool", QStringLiteral("extra-groups-question.tst"),
        poolText(with(four, 3, "Groups of lamps are lit?")) + script(4, clicks));
    put("pool", QStringLiteral("count-zero.tst"), poolText(with(four, 1, "0")));
    put("pool", QStringLiteral("count-twelve.tst"), poolText(with(four, 1, "12")));
    put("pool", QStringLiteral("count-not-a-number.tst"), poolText(with(four, 1, "two")));
    put("pool", QStringLiteral("key-five.tst"), poolText(with(four, 17, "5")));
    put("pool", QStringLiteral("key-letter.tst"), poolText(with(four, 4, "A")));
    put("pool", QStringLiteral("fewer-groups.tst"), poolText(with(four, 1, "3")));
    put("pool", QStringLiteral("header-in-block.tst"), poolText(with(four, 6, "GROUP 1C x")));
    put("pool", QStringLiteral("ends-in-block.tst"), poolText(four.mid(0, 28)));
    put("pool", QStringLiteral("header-only.tst"), "SUBELEMENT 1 x\r\n");
    put("pool", QStringLiteral("empty.tst"), QByteArray());
}

void reviewSeeds() {
    // The length modulo 4 chooses the pool: 0 the 700 questions, 1 one
    // question, 2 four questions, 3 thirty-one.
    put("review", QStringLiteral("one-right"), QByteArray(1, '\0'));
    put("review", QStringLiteral("one-wrong-clicks"), QByteArray("\x03\x00\x01\x02\x03", 5));
    put("review", QStringLiteral("four-mixed-clicks"), QByteArray("\x00\x02\x00\xff\x06\x07", 6));
    put("review", QStringLiteral("four-none-answered"), QByteArray(6, '\xff'));
    put("review", QStringLiteral("four-odd-values"), QByteArray("\x07\xc8\xff\x01\x00\x09", 6));
    QByteArray thirtyOne(31, '\xff');
    thirtyOne[0] = 0;
    thirtyOne[1] = 2;
    thirtyOne[2] = 0;
    put("review", QStringLiteral("thirty-one"), thirtyOne);
    put("review", QStringLiteral("thirty-one-answered"),
        QByteArray(31, '\0') + QByteArray("\x01\x02\x03\x04", 4));
    QByteArray big(700, '\xff');
    for (int q = 0; q < 700; q += 3)
        big[q] = static_cast<char>(q % 5);
    put("review", QStringLiteral("seven-hundred"), big);
    put("review", QStringLiteral("seven-hundred-right"), QByteArray(700, '\0'));
    put("review", QStringLiteral("seven-hundred-clicks"), big + QByteArray("\x01\x02\x03\x00", 4));
    put("review", QStringLiteral("short"), QByteArray("\x00\x00\x00\x00", 4));
    put("review", QStringLiteral("empty"), QByteArray());
}

void figureSeeds() {
    put("figure", QStringLiteral("novice"), "NWhich lamp is lit in Figure N-1?");
    put("figure", QStringLiteral("lower-case"), "N... in figure n-2.");
    put("figure", QStringLiteral("diagram"), "TWhat is shown in Diagram T-12 below");
    put("figure", QStringLiteral("novice-diagram"), "Nsee diagram n-3");
    put("figure", QStringLiteral("figure-4b-at-end"), "GFigure 4B-3");
    put("figure", QStringLiteral("no-digit"), "AWhat does the figure above show?");
    put("figure", QStringLiteral("after-last-digit"), "NFigure N-1 (2)");
    put("figure", QStringLiteral("two-digits"), "NFigure N-12.");
    put("figure", QStringLiteral("extra"), "EWhich is Figure E4-1 of the set?");
    put("figure", QStringLiteral("path"), "NFigure N/../../secret1");
    put("figure", QStringLiteral("dots"), "NFigure N..1");
    put("figure", QStringLiteral("empty-text"), "N");
    put("figure", QStringLiteral("high-letter"),
        "\xe9"
        "Figure \xc9"
        "-1");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <sample NOVICE.TST>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    QFile sample(QString::fromLocal8Bit(argv[2]));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    poolSeeds(sample.readAll());
    reviewSeeds();
    figureSeeds();
    return 0;
}
