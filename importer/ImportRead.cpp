// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of a run: the inputs and the pictures given by name, read
// and made what the checks need. Nothing of the program folder is read.
#include "importer/Figures.h"
#include "importer/ImportSteps.h"
#include "importer/ReaderChild.h"

#include <QDir>
#include <QFileInfo>

namespace vel::importer::steps {
namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Unfiltered unfiltered(const ImportOptions& options) {
    return options.noSandbox ? Unfiltered::Read : Unfiltered::Refuse;
}

// The BMP of one --figure picture, or an error of the run.
bool readGivenFigure(const FigureOption& option, const ImportOptions& options, QByteArray& bmp,
                     ImportReport& report) {
    QString error;
    const FittedPicture picture = options.readInProcess
                                      ? options.readInProcess->picture(option.path, error)
                                      : readPictureApart(option.path, error, unfiltered(options));
    if (picture.isNull()) {
        report.errors.append(error);
        return false;
    }
    bmp = bmpFile(picture);
    return true;
}

} // namespace

QString counted(qsizetype n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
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
        QByteArray bmp;
        if (!readGivenFigure(option, options, bmp, report))
            continue;
        GivenFigure g;
        g.output = {name, bmp, QDir::toNativeSeparators(option.path), QString()};
        for (GivenFigure& earlier : given) {
            if (sameName(earlier.output.name, name))
                report.errors.append(
                    QStringLiteral("two pictures are given for figure %1").arg(name));
        }
        given.append(g);
    }
}

QList<PoolSource> readSources(const ImportOptions& options, ImportReport& report) {
    QList<PoolSource> sources;
    for (const QString& input : options.inputs) {
        const InputRead read = options.readInProcess
                                   ? options.readInProcess->input(input, options.pools)
                                   : readInputApart(input, options.pools, unfiltered(options));
        if (!read.error.isEmpty())
            report.errors.append(read.error);
        sources += read.pools;
    }
    return sources;
}

} // namespace vel::importer::steps
