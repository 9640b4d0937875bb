// SPDX-License-Identifier: GPL-3.0-or-later
// Figure references: the search for a figure phrase in a question text and
// the figure name taken from it, on any bytes, and the figure file they lead
// to. Input: the title letter, then the question text.
//
// The search must name a position inside the text that follows one of the
// three phrases, at the first occurrence of the first phrase present; the
// name has at most 8 characters, ends with a digit or is empty, and is the
// text's own from that position; and no name, whatever the text, loads a
// picture from anywhere but the Bitmaps folder.

#include "app/FigureFile.h"
#include "format/Ansi.h"
#include "format/FigureName.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <QDir>
#include <QImage>

using namespace vel;
using namespace vel::fuzz;

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The 1-based position where a name begins after the first occurrence of
// phrase in upper (with offset from the phrase's end: 0, or -2 for the "4B"
// of "FIGURE 4B"), or 0.
int after(const QByteArray& upper, const QByteArray& phrase, int back) {
    const qsizetype at = upper.indexOf(phrase);
    return at < 0 ? 0 : static_cast<int>(at + phrase.size()) + back;
}

// A program folder with one figure in Bitmaps and bitmaps outside it that no
// figure name may reach.
const QString& programDir() {
    static const QString dir = [] {
        static QTemporaryDir folder;
        const QString path = folder.path() + QLatin1Char('/');
        QDir().mkpath(path + QStringLiteral("Bitmaps"));
        QDir().mkpath(path + QStringLiteral("POOLS"));
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(path + QStringLiteral("Bitmaps/N-1.bmp"), "BMP");
        picture.save(path + QStringLiteral("secret1.bmp"), "BMP");
        picture.save(path + QStringLiteral("POOLS/x1.bmp"), "BMP");
        return path;
    }();
    return dir;
}

void checkName(const QString& text, int start, const char* how) {
    const QString name = figureName(text, start);
    const QString where = QStringLiteral("%1 start %2 in a text of %3: name '%4'")
                              .arg(QLatin1String(how))
                              .arg(start)
                              .arg(text.size())
                              .arg(name);
    require(name.size() <= 8, where + QStringLiteral(" is longer than 8"));
    require(name.isEmpty() || isDigit(name.back()), where + QStringLiteral(" ends in a non-digit"));
    if (start < 1 || start > text.size()) {
        require(name.isEmpty(), where + QStringLiteral(" from outside the text"));
    } else {
        const QString window = text.mid(start - 1, 8);
        require(window.startsWith(name), where + QStringLiteral(" is not the text's own"));
        for (qsizetype k = name.size(); k < window.size(); ++k)
            require(!isDigit(window[k]), where + QStringLiteral(" stops before the last digit"));
    }
    const QString file = figureFileName(text, start);
    require(file == name + QStringLiteral(".bmp"), where + QStringLiteral(" gives file ") + file);
    const bool inside = !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\')) &&
                        !file.contains(QLatin1String(".."));
    require(figureNameStaysInFolder(file) == inside,
            where + QStringLiteral(" is misjudged as staying in the folder or not"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    ensureApplication();
    const char letter = static_cast<char>(data[0]);
    // A view that ends where the input ends, so that a read past the text is
    // a read past the fuzzer's buffer.
    const QByteArrayView text(reinterpret_cast<const char*>(data) + 1,
                              static_cast<qsizetype>(size - 1));

    const int start = findFigureStart(text, letter);
    require(
        start >= 0 && start <= text.size(),
        QStringLiteral("findFigureStart gives %1 for a text of %2").arg(start).arg(text.size()));
    const QByteArray upper = ansiUpperCase(text);
    const char capital = ansiUpper(letter);
    int expected = after(upper, QByteArray("FIGURE ") + capital, 0);
    if (expected == 0)
        expected = after(upper, QByteArray("DIAGRAM ") + capital, 0);
    if (expected == 0)
        expected = after(upper, "FIGURE 4B", -1);
    require(start == expected,
            QStringLiteral("findFigureStart gives %1, the first phrase ends at %2")
                .arg(start)
                .arg(expected));

    const QString question = fromAnsi(text);
    require(question.size() == text.size(), QStringLiteral("fromAnsi changed the text's length"));
    checkName(question, start, "the found");
    // Any start, also outside the text.
    const int probe = static_cast<int>(static_cast<signed char>(letter)) % 300;
    checkName(question, probe, "a probing");

    if (start > 0) {
        const FigureLoad load = loadFigureFile(programDir(), question, start);
        if (load.loaded())
            require(figureFileName(question, start)
                            .compare(QLatin1String("N-1.bmp"), Qt::CaseInsensitive) == 0,
                    QStringLiteral("a picture was loaded for the name '%1'")
                        .arg(figureName(question, start)));
    }
    return 0;
}
