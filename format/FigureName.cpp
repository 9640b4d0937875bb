// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/FigureName.h"

#include "format/Ansi.h"

namespace vel {
namespace {

// Finds where a question's text names its figure and makes file names from it. findFigurePhrase
// searches for a few fixed phrases and gives positions counted from 1; figureName cuts the name
// out at such a position, and the file name functions add an extension. The last two functions
// test whether a file name is acceptable.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::array<FigurePhraseText, 3> figurePhrases(char titleLetter) {
    const char letter = ansiUpper(titleLetter);
    // The number is the offset of the name within the phrase: "FIGURE " is 7 characters long,
    // "DIAGRAM " 8.
    return {{
        {QByteArray("FIGURE ") + letter, 7},
        {QByteArray("DIAGRAM ") + letter, 8},
        {QByteArray("FIGURE 4B"), 7},
    }};
}

FigurePhrase findFigurePhrase(QByteArrayView questionText, char titleLetter) {
    // The title letter selects the first two phrases. The upper-cased copy
    // lines up with the text, so its indexes are the text's.
    const QByteArray upper = ansiUpperCase(questionText);
    // The order of the phrases decides, not their place in the text: a FIGURE phrase wins over a
    // DIAGRAM one standing before it.
    for (const FigurePhraseText& phrase : figurePhrases(titleLetter)) {
        const qsizetype at = upper.indexOf(phrase.text);
        // "See FIGURE T1" with letter T is found at 4 and gives 5 for the phrase and 12 for the
        // name.
        if (at >= 0)
            return {static_cast<int>(at + 1), static_cast<int>(at + phrase.nameAt + 1)};
    }
    return {};
}

FigurePhrase findFigurePhrase(const QString& questionText, QChar titleLetter) {
    // One byte for every character, so that the positions are the text's.
    const int letter = ansiByte(titleLetter.unicode());
    return findFigurePhrase(toAnsi(questionText), letter < 0 ? '?' : static_cast<char>(letter));
}

int findFigureStart(QByteArrayView questionText, char titleLetter) {
    return findFigurePhrase(questionText, titleLetter).name;
}

QString figureName(const QString& text, int start) {
    if (start < 1 || start > text.size())
        return QString();
    QString name = text.mid(start - 1, maxFigureNameLength);
    qsizetype length = name.size();
    // The cut may run into the following words, so it is taken back to its last digit: "T1 show"
    // becomes "T1". Without a digit the name is empty.
    while (length > 0 && !isDigit(name[length - 1]))
        --length;
    name.truncate(length);
    return name;
}

QString figureFileName(const QString& text, int start) {
    return figureName(text, start) + QStringLiteral(".bmp");
}

QString figureSourceName(const QString& figureName) {
    return figureName + QStringLiteral(".png");
}

QString figureSourceFileName(const QString& text, int start) {
    return figureSourceName(figureName(text, start));
}

bool figureNameStaysInFolder(const QString& fileName) {
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1String(".."));
}

bool isFigureFileName(const QString& name) {
    if (name.isEmpty() || !figureNameStaysInFolder(name))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace vel
