// SPDX-License-Identifier: GPL-3.0-or-later
// The importer on hostile documents of at most 10 MB, each beside a normal
// import: every case runs one import in a process of its own an iteration,
// and reports its time and the peak resident memory of its process tree
// (rss_mb: the importer's and its reader process's, added). The goals: each
// refused or read in under 10 s and 600 MB. At the end the slowest hostile
// case and the largest in memory are printed beside the normal import.

#include "importer/Figures.h"
#include "importer/Import.h"
#include "importer/Limits.h"
#include "importer/ReaderChild.h"
#include "reader/Pdf.h"
#include "tests/support/MadeDocuments.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

namespace {

using namespace vel::importer;

struct Case {
    QString input;
    bool hostile = true;
};

QDir* g_dir = nullptr;
std::map<std::string, Case> g_cases;

struct Result {
    double seconds = 0;
    double rssMb = 0;
    int exitCode = -1;
};
std::map<std::string, Result> g_results;

QString path(const QString& name) {
    return g_dir->filePath(name);
}

void write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

void writeZip(const QString& name, const QList<std::pair<QByteArray, QByteArray>>& members) {
    if (!vel::test::writeZipArchive(path(name), members, true))
        qFatal("cannot write %s", qPrintable(name));
}

// A Technician pool of 35 groups and 420 questions in the published layout;
// questions 1 to 3 name figures T-1 to T-3.
QStringList poolParagraphs() {
    QStringList lines;
    int n = 0;
    for (int s = 1; s <= 7; ++s) {
        lines << QStringLiteral("SUBELEMENT T%1 - Topic %1 - [6 Exam Questions - 5 Groups]").arg(s);
        for (int g = 0; g < 5; ++g) {
            const QString group = QStringLiteral("T%1%2").arg(s).arg(QChar(u'A' + g));
            lines << QStringLiteral("%1 - Group %1: generated for the benchmark").arg(group);
            for (int q = 1; q <= 12; ++q, ++n) {
                const QString id = group + QStringLiteral("%1").arg(q, 2, 10, QLatin1Char('0'));
                lines << id + QStringLiteral(" (%1) [97.%2]").arg(QChar(u'A' + n % 4)).arg(n)
                      << (n < 3 ? QStringLiteral("What is shown in figure T-%1?").arg(n + 1)
                                : QStringLiteral("What does question %1 ask about the rules of "
                                                 "the amateur service and its operators?")
                                      .arg(id))
                      << QStringLiteral("A. The first answer of the question")
                      << QStringLiteral("B. The second answer of the question")
                      << QStringLiteral("C. The third answer of the question")
                      << QStringLiteral("D. The fourth answer of the question")
                      << QStringLiteral("~~");
            }
        }
    }
    lines << QStringLiteral("~~~~End of question pool text~~~~");
    return lines;
}

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawLine(0, 0, width - 1, height - 1);
    painter.end();
    return vel::test::pngBytes(image);
}

// Pages with a running header and a page number, text filling each.
QByteArray pdf(int pages, int linesPerPage) {
    vel::test::PdfCanvas canvas(9);
    QPdfWriter& writer = canvas.writer();
    QPainter& painter = canvas.painter();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            writer.newPage();
        painter.drawText(72, 30, QStringLiteral("Question pool - running header"));
        for (int l = 0; l < linesPerPage; ++l)
            painter.drawText(72, 60 + l * 10,
                             QStringLiteral("T1A%1 (A) line %2 of page %3")
                                 .arg(l % 100, 2, 10, QLatin1Char('0'))
                                 .arg(l)
                                 .arg(p));
        painter.drawText(290, 770, QStringLiteral("Page %1 of %2").arg(p).arg(pages));
    }
    return canvas.finish();
}

void makeCases() {
    const QStringList pool = poolParagraphs();
    const QByteArray member = QByteArray(1 << 20, ' ');
    const QByteArray open = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                            "wordprocessingml/2006/main\">";
    const qint64 underPartBound = (maxDocxPartSize >> 20) - 1;

    write(QStringLiteral("normal.txt"), pool.join(u'\n').toUtf8());
    g_cases["normal text"] = {path(QStringLiteral("normal.txt")), false};
    writeZip(QStringLiteral("normal.docx"),
             {{"word/document.xml", vel::test::wordDocumentXml(pool, 3)},
              {"word/_rels/document.xml.rels", vel::test::wordRelationships(3)},
              {"word/media/image1.png", png(800, 400)},
              {"word/media/image2.png", png(600, 600)},
              {"word/media/image3.png", png(1200, 300)}});
    g_cases["normal docx"] = {path(QStringLiteral("normal.docx")), false};

    // A text part of blanks just under its bound: read and parsed whole.
    writeZip(QStringLiteral("bomb.docx"),
             {{"word/document.xml", open + member.repeated(underPartBound) + "</w:document>"}});
    g_cases["archive bomb, text part"] = {path(QStringLiteral("bomb.docx"))};
    // One comment just under the bound: the parser holds it whole.
    writeZip(QStringLiteral("comment.docx"),
             {{"word/document.xml",
               open + "<!--" + member.repeated(underPartBound) + "--></w:document>"}});
    g_cases["archive bomb, one comment"] = {path(QStringLiteral("comment.docx"))};
    // Pictures each just under 64 MB decoded, and one member of blanks that
    // takes the archive to just under its bound.
    QList<std::pair<QByteArray, QByteArray>> pictures{
        {"word/document.xml", vel::test::wordDocumentXml(pool, 3)},
        {"word/_rels/document.xml.rels", vel::test::wordRelationships(3)}};
    for (int i = 1; i <= 3; ++i)
        pictures.append({"word/media/image" + QByteArray::number(i) + ".png", png(4096, 4000)});
    pictures.append({"word/media/image4.png", member.repeated((maxArchiveExpandedSize >> 20) - 2)});
    writeZip(QStringLiteral("pictures.docx"), pictures);
    g_cases["pictures of 64 MB decoded"] = {path(QStringLiteral("pictures.docx"))};
    // The most paragraphs, each empty.
    writeZip(QStringLiteral("paragraphs.docx"),
             {{"word/document.xml",
               vel::test::wordDocumentXml({}, 0).replace(
                   "<w:body>", "<w:body>" + QByteArray("<w:p/>").repeated(maxSourceLines))}});
    g_cases["most paragraphs"] = {path(QStringLiteral("paragraphs.docx"))};

    // 10 MB of text: the longest lines, and the most lines.
    QByteArray longLines;
    while (longLines.size() < 10'000'000)
        longLines += "T1A01 (A) " + QByteArray(maxSourceLineLength - 12, 'x') + "\n";
    write(QStringLiteral("long-lines.txt"), longLines);
    g_cases["text of the longest lines"] = {path(QStringLiteral("long-lines.txt"))};
    QByteArray manyLines;
    for (int i = 0; manyLines.size() < 9'900'000 && i < maxSourceLines - 1; ++i)
        manyLines += pool[i % pool.size()].toUtf8().left(48) + '\n';
    write(QStringLiteral("many-lines.txt"), manyLines);
    g_cases["text of the most lines"] = {path(QStringLiteral("many-lines.txt"))};

    // Words at random places: Poppler's layout of them cannot be stopped
    // once begun, and takes minutes; the reader is killed.
    for (int words : {30000, 60000}) {
        const QString name = QStringLiteral("words-%1.pdf").arg(words);
        write(name, vel::test::pdfOfRandomWords(words, quint32(words)));
        g_cases[QStringLiteral("PDF of %1 random words").arg(words).toStdString()] = {path(name)};
    }
    // One image of 4096 x 4096 drawn 40 times on a page, and once on each of
    // 60 pages: decoded once.
    write(QStringLiteral("drawn-40.pdf"),
          vel::test::pdfOfOneImageDrawn(1, 40, 4096, pool.mid(0, 30)));
    g_cases["PDF drawing one large image 40 times"] = {path(QStringLiteral("drawn-40.pdf"))};
    write(QStringLiteral("drawn-60-pages.pdf"),
          vel::test::pdfOfOneImageDrawn(60, 1, 4096, pool.mid(0, 30)));
    g_cases["PDF drawing one large image on 60 pages"] = {
        path(QStringLiteral("drawn-60-pages.pdf"))};
    // Content operands of gigabytes, packed with Flate into megabytes.
    write(QStringLiteral("string-bomb.pdf"), vel::test::pdfStringOperandBomb(2048));
    g_cases["PDF string operand of 2 GiB"] = {path(QStringLiteral("string-bomb.pdf"))};
    write(QStringLiteral("array-bomb.pdf"), vel::test::pdfArrayOperandBomb(1024));
    g_cases["PDF array operand of 1 GiB"] = {path(QStringLiteral("array-bomb.pdf"))};
    // SVG drawings stored as a Word document's PNG picture.
    const QString secret = path(QStringLiteral("secret.png"));
    write(QStringLiteral("secret.png"), png(400, 300));
    const QString fifo = path(QStringLiteral("fifo.png"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const QStringList figurePool = pool;
    const QList<std::pair<std::string, QByteArray>> svgs{
        {"SVG picture drawing a local file", vel::test::svgWithImageHref(secret)},
        {"SVG picture drawing a FIFO", vel::test::svgWithImageHref(fifo)},
        {"SVG picture of 3,000 dashed circles", vel::test::svgDashedCircles(3000)},
        {"SVGZ picture bomb of 1 GiB", vel::test::svgzBomb(1024)}};
    int n = 0;
    for (const auto& [name, svg] : svgs) {
        const QString file = QStringLiteral("svg-%1.docx").arg(++n);
        if (!vel::test::writeWordDocument(path(file), figurePool,
                                          {svg, png(100, 100), png(100, 100)}))
            qFatal("cannot write %s", qPrintable(file));
        g_cases[name] = {path(file)};
    }

    // The most pages, each with a header and a page number to be found.
    write(QStringLiteral("pages.pdf"), pdf(maxPdfPages, 70));
    g_cases["PDF of the most pages"] = {path(QStringLiteral("pages.pdf"))};
    for (const auto& [name, c] : g_cases) {
        if (QFileInfo(c.input).size() > 10 * 1024 * 1024)
            qFatal("the case %s is larger than 10 MB", name.c_str());
    }
}

// The peak resident memory of this process so far, in MB: its VmHWM, which
// a program started anew begins afresh.
double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// The import of one input as the program runs it, in a process of its own:
// this program started again with --import, which prints the exit code and
// the peak memory.
int importInChild(const QString& input) {
    QTemporaryDir out;
    ImportOptions options;
    options.inputs = {input};
    options.outputDir = out.path();
    const ImportReport report = runImport(options);
    // The tree: this process and the largest of its reader processes.
    std::printf("%d %.1f\n", report.exitCode,
                peakRssMb() + double(readerPeakMemory()) / (1024 * 1024));
    return 0;
}

Result runOnce(const QString& input) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), input});
    Result result;
    if (!child.waitForFinished(120000))
        return result;
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 2) {
        result.exitCode = fields[0].toInt();
        result.rssMb = fields[1].toDouble();
    }
    return result;
}

void BM_Import(benchmark::State& state, const std::string& name) {
    const Case& c = g_cases.at(name);
    Result worst;
    for (auto _ : state) {
        const Result r = runOnce(c.input);
        state.SetIterationTime(r.seconds);
        if (r.seconds > worst.seconds)
            worst.seconds = r.seconds;
        worst.rssMb = std::max(worst.rssMb, r.rssMb);
        worst.exitCode = r.exitCode;
    }
    state.counters["rss_mb"] = worst.rssMb;
    state.counters["exit"] = worst.exitCode;
    g_results[name] = worst;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--import") == 0) {
        // As velmora-import runs: an application of Qt Core only.
        QCoreApplication app(argc, argv);
        return importInChild(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    // The cases are made in a temporary folder, or in the folder
    // VELMORA_BENCH_CASES names, where they stay to be looked at.
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("VELMORA_BENCH_CASES");
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    QDir dir(kept.isEmpty() ? temporary.path() : kept);
    g_dir = &dir;
    makeCases();
    for (const auto& [name, c] : g_cases)
        benchmark::RegisterBenchmark(("BM_Import/" + name).c_str(), BM_Import, name)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::string slowest, largest;
    for (const auto& [name, r] : g_results) {
        if (!g_cases.at(name).hostile)
            continue;
        if (slowest.empty() || r.seconds > g_results[slowest].seconds)
            slowest = name;
        if (largest.empty() || r.rssMb > g_results[largest].rssMb)
            largest = name;
    }
    for (const char* normal : {"normal docx", "normal text"}) {
        if (g_results.count(normal))
            std::printf("%-28s %8.3f s %7.1f MB\n", normal, g_results[normal].seconds,
                        g_results[normal].rssMb);
    }
    if (!slowest.empty()) {
        std::printf("slowest hostile: %-28s %8.3f s %7.1f MB (goal: under 10 s)\n", slowest.c_str(),
                    g_results[slowest].seconds, g_results[slowest].rssMb);
        std::printf("largest hostile: %-28s %8.3f s %7.1f MB (goal: under 600 MB)\n",
                    largest.c_str(), g_results[largest].seconds, g_results[largest].rssMb);
    }
    return 0;
}
