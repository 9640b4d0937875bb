// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figure references in question texts, and the file a reference names.

#include <array>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vel {

// A figure name holds at most this many characters.
constexpr int maxFigureNameLength = 8;

// The phrases the title letter selects, in the order they are searched for:
// "FIGURE " followed by the letter, "DIAGRAM " followed by it, "FIGURE 4B";
// nameAt is where the name begins within the phrase (0-based).
struct FigurePhraseText {
    QByteArray text;
    int nameAt;
};
std::array<FigurePhraseText, 3> figurePhrases(char titleLetter);

// A figure phrase found in a question text: the 1-based positions of the
// phrase and of the figure name; both 0 when the text names no figure.
struct FigurePhrase {
    int phrase = 0;
    int name = 0;
};
// Searches, without regard to case, for the phrases in their order; the
// first phrase found decides, at its first occurrence. A text of
// characters the ANSI character set holds is searched as its ANSI bytes.
FigurePhrase findFigurePhrase(QByteArrayView questionText, char titleLetter);
FigurePhrase findFigurePhrase(const QString& questionText, QChar titleLetter);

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

// The figure at the resolution of the document it was taken from, kept by
// the importer beside its bitmap under the same name with ".png" in place
// of ".bmp" ("E5-1.png"); the practice window draws it where it lies there.
QString figureSourceName(const QString& figureName);
QString figureSourceFileName(const QString& text, int start);

// Whether a figure file name can only name a file directly inside the
// Bitmaps folder: it holds no path separator ("/" or "\") and no "..". A
// pool's text must not lead the program to a file anywhere else.
bool figureNameStaysInFolder(const QString& fileName);

// Whether a figure name can be a file directly in the Bitmaps folder: one
// that stays in it, not empty, without control characters. The importer
// writes figures under such names only, and an import's intent record may
// name no other (FolderTransaction.h).
bool isFigureFileName(const QString& name);

} // namespace vel
