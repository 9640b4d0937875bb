#pragma once
// Figure references in question texts, and the file a reference names.

#include <QByteArrayView>
#include <QString>

namespace vel {

// Searches the question text, without regard to case, for "FIGURE " followed
// by the pool's title letter, then "DIAGRAM " followed by it, then
// "FIGURE 4B"; the first phrase found decides, at its first occurrence.
// Returns the 1-based position where the figure name begins (at the title
// letter, or at the "4" of "FIGURE 4B"), or 0 when the text names no figure.
int findFigureStart(QByteArrayView questionText, char titleLetter);

// The figure name: at most 8 characters of text from position start (1-based)
// on, with everything after the last digit among them dropped; empty when
// none of them is a digit. The letter case stays as written.
QString figureName(const QString& text, int start);

// The file name of a figure: its name followed by ".bmp".
QString figureFileName(const QString& text, int start);

// Whether a figure file name can only name a file directly inside the
// Bitmaps folder: it holds no path separator ("/" or "\") and no "..". A
// pool's text must not lead the program to a file anywhere else.
bool figureNameStaysInFolder(const QString& fileName);

} // namespace vel
