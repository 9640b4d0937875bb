// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Figures.h"

#include "format/Ansi.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSet>

namespace vel::importer {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The title letter as the byte the program's figure rule takes.
char letterByte(QChar titleLetter) {
    const int byte = ansiByte(titleLetter.unicode());
    return byte < 0 ? '?' : static_cast<char>(byte);
}

} // namespace

bool namesAFigure(const QString& name, QChar titleLetter) {
    qsizetype at = 0;
    if (name.startsWith(QStringLiteral("4B"), Qt::CaseInsensitive))
        at = 2;
    else if (!name.isEmpty() && name[0].toUpper() == titleLetter.toUpper())
        at = 1;
    else
        return false;
    if (at < name.size() && name[at] == u'-')
        ++at;
    return at < name.size() && isDigit(name[at]);
}

QStringList unmarkFalseFigurePhrases(QString& text, QChar titleLetter) {
    QStringList changed;
    // Each round turns one blank into a no-break space, so the rounds end.
    for (;;) {
        const FigurePhrase found = findFigurePhrase(text, titleLetter);
        if (!found.phrase)
            break;
        const QString name = figureName(text, found.name);
        if (namesAFigure(name, titleLetter))
            break;
        changed.append(
            text.mid(found.phrase - 1, found.name - found.phrase + maxFigureNameLength).trimmed());
        // The blank stands right before the name in every phrase.
        text[found.name - 2] = QChar(noBreakSpace);
    }
    return changed;
}

QList<FigureReference> figureReferences(const Pool& pool) {
    QList<FigureReference> references;
    for (const Subelement& sub : pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions) {
                const FigurePhrase found = findFigurePhrase(q.text, pool.letter);
                if (!found.phrase)
                    continue;
                const QString name = figureName(q.text, found.name);
                // The phrase up to the name's end, or with the 8 characters
                // that hold no digit.
                const int length = found.name - found.phrase +
                                   (name.isEmpty() ? maxFigureNameLength : int(name.size()));
                references.append({q.id, q.text.mid(found.phrase - 1, length).trimmed(), name});
            }
        }
    }
    return references;
}

QStringList figureMentions(const Pool& pool) {
    QStringList names;
    const auto all = figurePhrases(letterByte(pool.letter));
    for (const Subelement& sub : pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions) {
                // One byte for every character: the positions are the text's.
                const QByteArray upper = ansiUpperCase(toAnsi(q.text));
                QList<std::pair<qsizetype, QString>> found;
                for (const FigurePhraseText& p : all) {
                    for (qsizetype at = upper.indexOf(p.text); at >= 0;
                         at = upper.indexOf(p.text, at + 1)) {
                        const QString name = figureName(q.text, int(at + p.nameAt + 1));
                        if (!name.isEmpty())
                            found.append({at, name});
                    }
                }
                std::stable_sort(found.begin(), found.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& f : found)
                    names.append(f.second);
            }
        }
    }
    return names;
}

QString hyphenless(const QString& name) {
    QString out = name.toUpper();
    out.remove(u'-');
    return out;
}

bool figureNameLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Compare the values: without leading zeros, the longer run is
            // the larger number.
            QStringView da = QStringView(a).sliced(i, ei - i);
            QStringView db = QStringView(b).sliced(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.sliced(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.sliced(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toUpper();
        const QChar cb = b[j].toUpper();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

QStringList figureOrder(const QStringList& mentions) {
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : mentions) {
        if (seen.contains(name.toUpper()))
            continue;
        seen.insert(name.toUpper());
        names.append(name);
    }
    QSet<QString> hyphenated;
    for (const QString& name : names) {
        if (name.contains(u'-'))
            hyphenated.insert(hyphenless(name));
    }
    names.removeIf([&](const QString& name) {
        return !name.contains(u'-') && hyphenated.contains(hyphenless(name));
    });
    std::stable_sort(names.begin(), names.end(), figureNameLess);
    return names;
}

QByteArray pictureFormat(QByteArrayView head) {
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (head.startsWith(QByteArrayView("\xff\xd8\xff")))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith(QByteArrayView("GIF87a")) || head.startsWith(QByteArrayView("GIF89a")))
        return QByteArrayLiteral("gif");
    if (head.startsWith(QByteArrayView("BM")))
        return QByteArrayLiteral("bmp");
    return {};
}

QImage decodePicture(const QByteArray& picture, QString& error) {
    const QByteArray format = pictureFormat(picture);
    if (format.isEmpty()) {
        error = QStringLiteral("it is no PNG, JPEG, GIF or BMP picture, the only kinds read");
        return {};
    }
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    // The decoder of that format only: no other is asked, whatever the
    // bytes go on to hold.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The decoder's own bound, for a format whose header does not give the
    // size: the picture decoded may take no more than its bound in memory.
    reader.setAllocationLimit(int(maxPicturePixels * 4 >> 20));
    const QSize announced = reader.size();
    if (announced.isValid() &&
        (announced.width() > maxPictureSide || announced.height() > maxPictureSide ||
         qint64(announced.width()) * announced.height() > maxPicturePixels)) {
        error = QStringLiteral("the picture is %1 x %2 pixels, larger than the importer takes")
                    .arg(announced.width())
                    .arg(announced.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

FigureBitmap figureBitmap(const QByteArray& picture) {
    QString error;
    QImage image = decodePicture(picture, error);
    if (image.isNull()) {
        FigureBitmap out;
        out.error = error;
        return out;
    }
    const QByteArray png = sourcePicturePng(image);
    FigureBitmap out = pictureBitmap(std::move(image));
    if (!out.bmp.isEmpty())
        out.png = png;
    return out;
}

namespace {

// Transparent parts would turn black in a BMP: the picture laid on white.
QImage onWhite(QImage image) {
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                const int a = qAlpha(p);
                auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                row[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
            }
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The resolution in a file's header, the same whatever program writes it
// (a picture read apart carries none, and Qt's default depends on the kind
// of application): 100 dots per inch, as velmora-import has always
// written it. Nothing reads it; the bytes stay the same.
void setResolution(QImage& image) {
    constexpr int dotsPerMetre = 3937;
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
}

} // namespace

QByteArray sourcePicturePng(const QImage& picture) {
    if (picture.isNull() || picture.width() > maxSourcePictureSide ||
        picture.height() > maxSourcePictureSide)
        return {};
    QImage image = onWhite(picture);
    setResolution(image);
    QByteArray out;
    QBuffer png(&out);
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG") || out.size() > maxSourcePngBytes)
        return {};
    return out;
}

QImage fittedPicture(QImage image) {
    image = onWhite(std::move(image));
    if (image.width() > figureAreaWidth || image.height() > figureAreaHeight) {
        // The larger of the two scales that fit, each side rounded.
        const double scale = std::min(double(figureAreaWidth) / image.width(),
                                      double(figureAreaHeight) / image.height());
        const int width = std::clamp(int(std::lround(image.width() * scale)), 1, figureAreaWidth);
        const int height =
            std::clamp(int(std::lround(image.height() * scale)), 1, figureAreaHeight);
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

FigureBitmap pictureBitmap(QImage image) {
    FigureBitmap out;
    out.original = image.size();
    image = fittedPicture(std::move(image));
    out.size = image.size();
    setResolution(image);
    QBuffer bmp(&out.bmp);
    bmp.open(QIODevice::WriteOnly);
    if (!image.save(&bmp, "BMP")) {
        out.bmp.clear();
        out.error = QStringLiteral("the picture cannot be written as a BMP file");
    }
    return out;
}

} // namespace vel::importer
