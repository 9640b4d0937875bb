#include "figures/FigureName.h"

#include "platform/Ansi.h"

namespace vel {
namespace {

constexpr int maxFigureNameLength = 8;

// The 0-based index just after the first occurrence of phrase in upper, or
// -1 when the phrase is absent.
qsizetype after(QByteArrayView upper, QByteArrayView phrase) {
    const qsizetype at = upper.indexOf(phrase);
    return at < 0 ? -1 : at + phrase.size();
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int findFigureStart(QByteArrayView questionText, char titleLetter) {
    const QByteArray upper = ansiUpperCase(questionText);
    const char letter = ansiUpper(titleLetter);
    const QByteArray figure = QByteArray("FIGURE ") + letter;
    const QByteArray diagram = QByteArray("DIAGRAM ") + letter;

    // The name begins at the letter that ends the first two phrases, and at
    // the "4" of the third; the upper-cased copy lines up with the text, so
    // the index found there is the position in the text.
    qsizetype end = after(upper, figure);
    if (end < 0)
        end = after(upper, diagram);
    if (end < 0)
        end = after(upper, "FIGURE 4B") - 1;
    if (end < 0)
        return 0;
    // end is the 0-based index just past the name's first character, which
    // is its 1-based position.
    return static_cast<int>(end);
}

QString figureName(const QString& text, int start) {
    if (start < 1 || start > text.size())
        return QString();
    QString name = text.mid(start - 1, maxFigureNameLength);
    qsizetype length = name.size();
    while (length > 0 && !isDigit(name[length - 1]))
        --length;
    name.truncate(length);
    return name;
}

QString figureFileName(const QString& text, int start) {
    return figureName(text, start) + QStringLiteral(".bmp");
}

bool figureNameStaysInFolder(const QString& fileName) {
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1String(".."));
}

} // namespace vel
