// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of a run: the inputs and the pictures given by name, read
// and made what the checks need. Nothing of the program folder is read.
#include "importer/Figures.h"
#include "importer/ImportSteps.h"
#include "importer/ReaderChild.h"

#include <algorithm>
#include <atomic>
#include <QDir>
#include <QFileInfo>
#include <system_error>
#include <thread>
#include <vector>

namespace vel::importer::steps {
namespace {

// Turns the figure options and the inputs into lists for the later steps, and collects failures as
// messages in report.errors instead of stopping at the first. A picture passes a name check,
// becomes a BMP and is then compared with those already accepted; an input's pools are appended in
// the order the inputs were given. options.readInProcess decides for both whether the reading
// happens here or through the functions ending in Apart. Neither loader returns a status, so
// failure shows only in the report.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Unfiltered unfiltered(const ImportOptions& options) {
    return options.noSandbox ? Unfiltered::Read : Unfiltered::Refuse;
}

// Runs job(0) to job(count - 1), each reader process on a thread of its
// own, at most maxReadersAtOnce at a time; in this process (the reading
// of the fuzz targets and some tests), one after the other.
template <typename Job> void readAtOnce(qsizetype count, const ImportOptions& options, Job job) {
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            job(i);
    };
    const qsizetype threads =
        options.readInProcess ? 1 : std::min<qsizetype>(count, maxReadersAtOnce);
    std::vector<std::thread> others;
    try {
        for (qsizetype t = 1; t < threads; ++t)
            others.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to be had: this one reads what the others would have.
    }
    work();
    for (std::thread& t : others)
        t.join();
}

} // namespace

QString counted(qsizetype n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

void loadGivenFigures(const ImportOptions& options, QList<GivenFigure>& given,
                      ImportReport& report) {
    const qsizetype count = options.figures.size();
    QStringList names;
    for (const FigureOption& option : options.figures)
        names.append(option.name.isEmpty() ? QFileInfo(option.path).completeBaseName()
                                           : option.name);
    QList<FittedPicture> read(count);
    QStringList errors(count);
    // Each thread writes its own element, through pointers taken before.
    FittedPicture* const pictures = read.data();
    QString* const messages = errors.data();
    readAtOnce(count, options, [&](qsizetype i) {
        if (!isFigureFileName(names[i]))
            return;
        const QString& path = options.figures[i].path;
        pictures[i] = options.readInProcess
                          ? options.readInProcess->picture(path, messages[i])
                          : readPictureApart(path, messages[i], unfiltered(options));
    });
    for (qsizetype i = 0; i < count; ++i) {
        const QString& name = names[i];
        if (!isFigureFileName(name)) {
            report.errors.append(
                QStringLiteral("\"%1\" cannot be the name of a figure file in Bitmaps").arg(name));
            continue;
        }
        if (read[i].isNull()) {
            report.errors.append(errors[i]);
            continue;
        }
        GivenFigure g;
        g.output = {name, bmpFile(read[i]), QDir::toNativeSeparators(options.figures[i].path),
                    QString()};
        for (GivenFigure& earlier : given) {
            if (sameName(earlier.output.name, name))
                report.errors.append(
                    QStringLiteral("two pictures are given for figure %1").arg(name));
        }
        given.append(g);
    }
}

QList<PoolSource> readSources(const ImportOptions& options, ImportReport& report) {
    const qsizetype count = options.inputs.size();
    QList<InputRead> reads(count);
    InputRead* const out = reads.data();
    // A check writes no file: its readers make no source PNG, which no
    // line of its report depends on.
    readAtOnce(count, options, [&](qsizetype i) {
        const QString& input = options.inputs[i];
        out[i] = options.readInProcess
                     ? options.readInProcess->input(input, options.pools)
                     : readInputApart(input, options.pools, unfiltered(options),
                                      options.checkOnly ? SourcePngs::Left : SourcePngs::Made);
    });
    QList<PoolSource> sources;
    for (const InputRead& read : reads) {
        if (!read.error.isEmpty())
            report.errors.append(read.error);
        sources += read.pools;
    }
    return sources;
}

} // namespace vel::importer::steps
