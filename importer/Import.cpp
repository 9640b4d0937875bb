#include "importer/Import.h"

#include "importer/Figures.h"
#include "importer/Inputs.h"
#include "importer/PoolCheck.h"
#include "importer/PoolLayout.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace vel::importer {
namespace {

QString counted(qsizetype n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

// A picture given on the command line.
struct GivenFigure {
    FigureOutput output;
    bool claimed = false;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

FigureOutput* findFigure(QList<FigureOutput>& figures, const QString& name) {
    for (FigureOutput& f : figures) {
        if (sameName(f.name, name))
            return &f;
    }
    return nullptr;
}

// The pictures of a .docx that stand after the end of its text.
QList<DocxImage> figurePictures(const PoolSource& source) {
    QList<DocxImage> pictures;
    for (const DocxImage& image : source.images) {
        if (source.parsed.endLine < 0 || image.position > source.parsed.endLine)
            pictures.append(image);
    }
    return pictures;
}

// Gives the pool its figures: the document's pictures in the order of the
// figure names, pictures given by name over them; then checks every
// reference the program will follow against them.
void placeFigures(PoolReport& report, const PoolSource& source, QList<GivenFigure>& given) {
    const Pool& pool = report.pool;
    const QList<FigureReference> references = figureReferences(pool);
    const QStringList mentions = figureMentions(pool);
    QList<FigureOutput>& figures = report.figures;

    const QList<DocxImage> pictures = figurePictures(source);
    const QStringList names = figureOrder(mentions);
    if (!pictures.isEmpty() && pictures.size() != names.size()) {
        report.warnings.append(
            {QString(), QStringLiteral("the document holds %1 after its text for %2 (%3): as it "
                                       "cannot be told which is which, none is written")
                            .arg(counted(pictures.size(), QStringLiteral("picture"),
                                         QStringLiteral("pictures")),
                                 counted(names.size(), QStringLiteral("figure name"),
                                         QStringLiteral("figure names")),
                                 names.isEmpty() ? QStringLiteral("none") : names.join(u", "))});
    } else {
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            if (!isFigureFileName(names[i]))
                continue;
            const QString from =
                pictures[i].member.isEmpty() ? pictures[i].relId : pictures[i].member;
            const FigureBitmap bitmap =
                pictures[i].bytes.isEmpty()
                    ? FigureBitmap{{}, {}, {}, QStringLiteral("the document does not hold it")}
                    : figureBitmap(pictures[i].bytes);
            if (bitmap.bmp.isEmpty()) {
                report.warnings.append(
                    {QString(), QStringLiteral("figure %1: its picture %2 cannot be read (%3); "
                                               "it is not written")
                                    .arg(names[i], from, bitmap.error)});
                continue;
            }
            figures.append({names[i], bitmap.bmp, from, QString()});
        }
    }

    // Pictures given for a name that the pool's questions use (with or
    // without its hyphens) replace the document's.
    for (GivenFigure& g : given) {
        const bool named = std::any_of(mentions.begin(), mentions.end(), [&](const QString& m) {
            return hyphenless(m) == hyphenless(g.output.name);
        });
        if (!named)
            continue;
        g.claimed = true;
        // The file is named as the questions write the name.
        FigureOutput figure = g.output;
        for (const QString& m : mentions) {
            if (sameName(m, figure.name)) {
                figure.name = m;
                break;
            }
        }
        if (FigureOutput* existing = findFigure(figures, figure.name))
            *existing = figure;
        else
            figures.append(figure);
    }

    QSet<QString> shown;
    for (const FigureReference& r : references) {
        if (r.name.isEmpty()) {
            report.warnings.append(
                {r.id, QStringLiteral("the program takes \"%1\" for a figure reference, but no "
                                      "figure name (no digit) follows: it will look for the file "
                                      "\".bmp\"")
                           .arg(r.phrase)});
            continue;
        }
        if (!isFigureFileName(r.name)) {
            report.warnings.append(
                {r.id, QStringLiteral("the figure name \"%1\" cannot name a file in Bitmaps; the "
                                      "program will show no figure")
                           .arg(r.name)});
            continue;
        }
        if (const FigureOutput* f = findFigure(figures, r.name)) {
            shown.insert(f->aliasOf.isEmpty() ? f->name.toUpper() : f->aliasOf.toUpper());
            continue;
        }
        const FigureOutput* original = nullptr;
        for (const FigureOutput& f : figures) {
            if (f.aliasOf.isEmpty() && hyphenless(f.name) == hyphenless(r.name))
                original = &f;
        }
        if (original) {
            report.warnings.append(
                {r.id, QStringLiteral("\"%1\" names no figure; it is taken for figure %2, which "
                                      "is written as %3.bmp too")
                           .arg(r.phrase.trimmed(), original->name, r.name)});
            shown.insert(original->name.toUpper());
            const FigureOutput alias{r.name, original->bmp, original->from, original->name};
            figures.append(alias);
            continue;
        }
        report.warnings.append({r.id, QStringLiteral("\"%1\" names figure %2, for which there "
                                                     "is no picture: the program will not find "
                                                     "%2.bmp")
                                          .arg(r.phrase.trimmed(), r.name)});
    }
    for (const FigureOutput& f : figures) {
        if (f.aliasOf.isEmpty() && !shown.contains(f.name.toUpper()))
            report.warnings.append(
                {QString(), QStringLiteral("figure %1 is shown for no question (the program "
                                           "follows only the first figure phrase of a "
                                           "question); it is written all the same")
                                .arg(f.name)});
    }
}

// A folder or file below the output folder, matched without regard to case
// as the program matches it (platform/FileNames.h): an existing "pools" is
// used rather than adding "POOLS".
QString childPath(const QString& parent, const QString& name) {
    return matchCase(parent, name);
}

struct PendingFile {
    QString relative; // for the report: "POOLS/TECH.TST"
    QString target;
    QString temporary;
    QByteArray bytes;
};

bool writeWhole(const QString& path, const QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        error = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    return true;
}

// Writes every file beside its target first and puts them in place only
// when all are written, so a failure leaves the old files as they were.
void writeFiles(QList<PendingFile>& files, const QStringList& folders, ImportReport& report) {
    QStringList created;
    auto undo = [&] {
        for (const PendingFile& f : files) {
            if (!f.temporary.isEmpty())
                QFile::remove(f.temporary);
        }
        for (auto it = created.crbegin(); it != created.crend(); ++it)
            QDir().rmdir(*it);
    };
    for (const QString& folder : folders) {
        QStringList missing;
        for (QString p = QDir::cleanPath(folder); !QFileInfo::exists(p); p = QFileInfo(p).path())
            missing.prepend(p);
        if (!QDir().mkpath(folder)) {
            report.errors.append(QStringLiteral("cannot create the folder %1").arg(folder));
            undo();
            return;
        }
        created += missing;
    }
    const QString tag =
        QStringLiteral(".velmora-import-%1-").arg(QCoreApplication::applicationPid());
    for (qsizetype i = 0; i < files.size(); ++i) {
        PendingFile& f = files[i];
        const QFileInfo target(f.target);
        f.temporary = target.dir().filePath(QStringLiteral(".") + target.fileName() + tag +
                                            QString::number(i));
        QString error;
        if (!writeWhole(f.temporary, f.bytes, error)) {
            f.temporary.clear();
            report.errors.append(QStringLiteral("cannot write %1 (%2)").arg(f.target, error));
            undo();
            return;
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        PendingFile& f = files[i];
        if (std::rename(QFile::encodeName(f.temporary).constData(),
                        QFile::encodeName(f.target).constData()) != 0) {
            report.errors.append(
                QStringLiteral("cannot put %1 in place (%2)%3")
                    .arg(f.target, QString::fromLocal8Bit(std::strerror(errno)),
                         report.written.isEmpty()
                             ? QString()
                             : QStringLiteral("; already written: ") + report.written.join(u", ")));
            for (qsizetype k = i; k < files.size(); ++k)
                QFile::remove(files[k].temporary);
            return;
        }
        f.temporary.clear();
        report.written.append(f.relative);
    }
}

// An existing file of the same name in another letter case is replaced, so
// that the program does not find the old one beside the new one.
QString targetPath(const QString& folder, const QString& name) {
    return childPath(folder, name);
}

void loadGivenFigures(const ImportOptions& options, QList<GivenFigure>& given,
                      ImportReport& report) {
    for (const FigureOption& option : options.figures) {
        const QString name =
            option.name.isEmpty() ? QFileInfo(option.path).completeBaseName() : option.name;
        if (!isFigureFileName(name)) {
            report.errors.append(
                QStringLiteral("\"%1\" cannot be the name of a figure file in Bitmaps").arg(name));
            continue;
        }
        QFile file(option.path);
        if (!file.open(QIODevice::ReadOnly)) {
            report.errors.append(
                QStringLiteral("cannot open %1 (%2)").arg(option.path, file.errorString()));
            continue;
        }
        const QByteArray bytes = file.read(maxDocxMemberSize + 1);
        if (bytes.size() > maxDocxMemberSize) {
            report.errors.append(QStringLiteral("%1 is larger than %2 MB")
                                     .arg(option.path)
                                     .arg(maxDocxMemberSize >> 20));
            continue;
        }
        const FigureBitmap bitmap = figureBitmap(bytes);
        if (bitmap.bmp.isEmpty()) {
            report.errors.append(
                QStringLiteral("cannot read the picture %1 (%2)").arg(option.path, bitmap.error));
            continue;
        }
        GivenFigure g;
        g.output = {name, bitmap.bmp, QDir::toNativeSeparators(option.path), QString()};
        for (GivenFigure& earlier : given) {
            if (sameName(earlier.output.name, name))
                report.errors.append(
                    QStringLiteral("two pictures are given for figure %1").arg(name));
        }
        given.append(g);
    }
}

} // namespace

int PoolReport::figureCount() const {
    int n = 0;
    for (const FigureOutput& f : figures)
        n += f.aliasOf.isEmpty() ? 1 : 0;
    return n;
}

ImportReport runImport(const ImportOptions& options) {
    ImportReport report;
    QList<GivenFigure> given;
    loadGivenFigures(options, given, report);

    QList<PoolSource> sources;
    for (const QString& input : options.inputs) {
        const InputRead read = readInput(input, options.pools);
        if (!read.error.isEmpty())
            report.errors.append(read.error);
        sources += read.pools;
    }
    if (!report.errors.isEmpty()) {
        report.exitCode = ExitFailed;
        return report;
    }

    for (const PoolSource& source : sources) {
        PoolReport pool;
        pool.source = source.source;
        pool.note = source.note;
        pool.refusals = source.parsed.refusals;
        pool.warnings = source.parsed.warnings;
        pool.deleted = int(source.parsed.deleted.size());
        const AssembledPool assembled =
            assemblePool(source.parsed.questions, source.parsed.titles, source.order);
        pool.pool = assembled.pool;
        pool.refusals += assembled.refusals;
        if (pool.pool.subelements.isEmpty()) {
            if (pool.refusals.isEmpty())
                pool.refusals.append(
                    {QString(), QStringLiteral("no question found (a question begins with a line "
                                               "holding its id and its key: \"T1A01 (C)\")")});
            report.pools.append(pool);
            continue;
        }
        if (!options.pools.isEmpty() &&
            !options.pools.contains(pool.pool.letter, Qt::CaseInsensitive))
            continue;
        if (pool.fileName().isEmpty())
            pool.refusals.append({QString(), QStringLiteral("the ids begin with %1, which is no "
                                                            "licence class of the program")
                                                 .arg(pool.pool.letter)});
        for (const PoolReport& other : std::as_const(report.pools)) {
            if (!other.pool.subelements.isEmpty() && other.pool.letter == pool.pool.letter)
                pool.refusals.append(
                    {QString(), QStringLiteral("%1 holds the %2 pool too; give one input per pool")
                                    .arg(other.source, poolName(pool.pool.letter))});
        }
        fitPool(pool.pool, options.strict, pool.refusals, pool.warnings);
        // The program's own check decides, on the bytes that will be written.
        pool.bytes = poolFileBytes(pool.pool);
        pool.refusals += checkPoolFile(pool.pool, pool.bytes, pool.refused());
        placeFigures(pool, source, given);
        report.pools.append(pool);
    }
    for (const GivenFigure& g : std::as_const(given)) {
        if (g.claimed)
            continue;
        report.unclaimed.append(g.output);
        report.warnings.append({QString(), QStringLiteral("no question of the pools imported "
                                                          "names figure %1 (%2); it is written "
                                                          "all the same")
                                               .arg(g.output.name, g.output.from)});
    }

    for (const PoolReport& pool : std::as_const(report.pools)) {
        if (pool.refused())
            report.exitCode = ExitRefused;
    }
    if (report.pools.isEmpty()) {
        report.errors.append(
            QStringLiteral("no pool to import%1")
                .arg(options.pools.isEmpty()
                         ? QString()
                         : QStringLiteral(" among the pools %1").arg(options.pools)));
        report.exitCode = ExitRefused;
    }
    if (report.exitCode != ExitWritten || options.checkOnly)
        return report;

    const QString poolsFolder = childPath(options.outputDir, QStringLiteral("POOLS"));
    const QString bitmapsFolder = childPath(options.outputDir, QStringLiteral("Bitmaps"));
    QList<PendingFile> files;
    QStringList folders{poolsFolder};
    QList<FigureOutput> bitmaps;
    for (const PoolReport& pool : std::as_const(report.pools)) {
        files.append({QStringLiteral("POOLS/") + pool.fileName(),
                      targetPath(poolsFolder, pool.fileName()), QString(), pool.bytes});
        bitmaps += pool.figures;
    }
    bitmaps += report.unclaimed;
    QSet<QString> names;
    for (const FigureOutput& f : std::as_const(bitmaps)) {
        const QString file = f.name + QStringLiteral(".bmp");
        if (names.contains(file.toUpper())) {
            report.warnings.append({QString(), QStringLiteral("two pools name figure %1; the "
                                                              "picture of the first is written")
                                                   .arg(f.name)});
            continue;
        }
        names.insert(file.toUpper());
        files.append(
            {QStringLiteral("Bitmaps/") + file, targetPath(bitmapsFolder, file), QString(), f.bmp});
    }
    if (!bitmaps.isEmpty())
        folders.append(bitmapsFolder);
    writeFiles(files, folders, report);
    if (!report.errors.isEmpty())
        report.exitCode = ExitFailed;
    return report;
}

QString summaryLine(const PoolReport& report) {
    const Pool& p = report.pool;
    QString line = report.fileName().isEmpty() ? QStringLiteral("(no pool)") : report.fileName();
    line += QStringLiteral(" from %1: ").arg(report.source);
    if (report.refused())
        line += QStringLiteral("refused (%1); ")
                    .arg(counted(report.refusals.size(), QStringLiteral("problem"),
                                 QStringLiteral("problems")));
    line +=
        QStringList{
            counted(p.questionCount(), QStringLiteral("question"), QStringLiteral("questions")),
            counted(p.subelements.size(), QStringLiteral("sub-element"),
                    QStringLiteral("sub-elements")),
            counted(p.groupCount(), QStringLiteral("group"), QStringLiteral("groups")),
            counted(report.figureCount(), QStringLiteral("figure"), QStringLiteral("figures")),
            counted(report.warnings.size(), QStringLiteral("warning"), QStringLiteral("warnings"))}
            .join(QStringLiteral(", "));
    if (report.deleted > 0)
        line += QStringLiteral(" (%1 skipped)")
                    .arg(counted(report.deleted, QStringLiteral("deleted question"),
                                 QStringLiteral("deleted questions")));
    return line;
}

QStringList outputLines(const ImportReport& report) {
    QStringList lines;
    for (const PoolReport& pool : report.pools)
        lines.append(summaryLine(pool));
    if (!report.written.isEmpty())
        lines.append(QStringLiteral("Written: %1").arg(report.written.join(QStringLiteral(", "))));
    return lines;
}

QStringList errorLines(const ImportReport& report) {
    const QString me = QStringLiteral("velmora-import: ");
    QStringList lines;
    for (const PoolReport& pool : report.pools) {
        const QString name = pool.fileName().isEmpty() ? pool.source : pool.fileName();
        for (const Finding& f : pool.refusals)
            lines.append(me + name + QStringLiteral(": refused: ") + f.message());
        for (const Finding& f : pool.warnings)
            lines.append(me + name + QStringLiteral(": warning: ") + f.message());
    }
    for (const Finding& f : report.warnings)
        lines.append(me + QStringLiteral("warning: ") + f.message());
    for (const QString& e : report.errors)
        lines.append(me + QStringLiteral("error: ") + e);
    if (report.exitCode == ExitRefused)
        lines.append(me + QStringLiteral("nothing was written"));
    else if (report.exitCode == ExitFailed && report.written.isEmpty())
        lines.append(me + QStringLiteral("nothing was written"));
    return lines;
}

} // namespace vel::importer
