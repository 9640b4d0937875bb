// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Figures.h"

#include "format/Ansi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// Writes value in little-endian order at to, and moves to past it.
void put(char*& to, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        *to++ = char((value >> (8 * i)) & 0xff);
}

} // namespace

QByteArray bmpFile(const FittedPicture& picture) {
    if (picture.isNull() || picture.pixels.size() != qsizetype(picture.width) * picture.height * 4)
        return {};
    // A 24-bit Windows BMP as Qt's writer lays it out, byte for byte: the
    // file header, the 40-byte information header, the rows from the
    // bottom, each in blue, green, red and padded to four bytes. The
    // resolution in the header is 100 dots per inch, as velmora-import has
    // always written it; nothing reads it.
    constexpr quint32 headers = 14 + 40;
    constexpr quint32 dotsPerMetre = 3937;
    const quint32 row = (quint32(picture.width) * 3 + 3) & ~3u;
    const quint32 image = row * quint32(picture.height);
    QByteArray out(qsizetype(headers + image), '\0');
    char* to = out.data();
    *to++ = 'B';
    *to++ = 'M';
    put(to, headers + image, 4);
    put(to, 0, 4);
    put(to, headers, 4);
    put(to, 40, 4);
    put(to, quint32(picture.width), 4);
    put(to, quint32(picture.height), 4);
    put(to, 1, 2);  // planes
    put(to, 24, 2); // bits a pixel
    put(to, 0, 4);  // no compression
    put(to, image, 4);
    put(to, dotsPerMetre, 4);
    put(to, dotsPerMetre, 4);
    put(to, 0, 4); // colours used
    put(to, 0, 4); // colours important
    const auto* pixels = reinterpret_cast<const uchar*>(picture.pixels.constData());
    for (int y = picture.height - 1; y >= 0; --y) {
        const uchar* from = pixels + qsizetype(y) * picture.width * 4;
        char* pixel = to;
        for (int x = 0; x < picture.width; ++x) {
            quint32 rgb;
            std::memcpy(&rgb, from + qsizetype(x) * 4, 4);
            put(pixel, rgb, 3);
        }
        to += row; // the padding stays zero
    }
    return out;
}

} // namespace vel::importer
