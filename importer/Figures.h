// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures: the references the program will follow in a pool (by the
// program's own figure rule, format/FigureName.h), the order of a pool's
// figures, and the pictures written as BMP files the figure window can show.

#include "format/FigureName.h"
#include "format/Pool.h"
#include "importer/DocumentPicture.h"
#include "importer/Limits.h"

#include <QByteArray>
#include <QStringList>

namespace vel::importer {

// Whether a name the program takes from a figure phrase names a figure: the
// title letter (or the "4B" of "FIGURE 4B") followed by a number, with an
// optional hyphen between ("T-1", "E7-3", "E73", "4B-3"), whatever follows.
bool namesAFigure(const QString& name, QChar titleLetter);

// The no-break space (Windows-1252 byte 0xA0) the importer writes after
// "figure" or "diagram" where the words after it name no figure.
constexpr char16_t noBreakSpace = 0x00A0;

// Where the program would take a phrase for a figure reference though the
// words after it name no figure ("...wiring diagram that uses standard
// component symbols?"), the blank after "figure" or "diagram" becomes a
// no-break space: the text reads the same, and the program's search, which
// wants a blank there, passes over it. Repeated until the reference the
// program finds, if any, names a figure. Returns the phrases changed, as
// the program would have read them ("diagram that use").
QStringList unmarkFalseFigurePhrases(QString& text, QChar titleLetter);

// What the program makes of one question that it takes for a figure
// reference.
struct FigureReference {
    QString id;
    QString phrase; // the text from the phrase to the end of the 8 name characters
    QString name;   // empty when no digit follows
};
QList<FigureReference> figureReferences(const Pool& pool);

// The names of every figure phrase in the questions (not only the first of
// each question), in text order, without empty ones.
QStringList figureMentions(const Pool& pool);

// The name with its hyphens removed, upper-cased: "Figure E73" names E7-3
// with its hyphen lost.
QString hyphenless(const QString& name);

// Natural order of figure names: digit runs compare by value, other text
// without regard to case ("E6-2" < "E6-10" < "E7-1").
bool figureNameLess(const QString& a, const QString& b);

// The pool's figures in order: each name once (letter case aside), a name
// that differs from a hyphenated one only by lacking the hyphens dropped,
// in natural order. A .docx holds one picture per name in this order.
QStringList figureOrder(const QStringList& mentions);

// The figure window shows pictures at natural size within this area.
constexpr int figureAreaWidth = 512;
constexpr int figureAreaHeight = 320;

// The picture as a 24-bit Windows BMP file the figure window shows; empty
// for a null picture.
QByteArray bmpFile(const FittedPicture& picture);

} // namespace vel::importer
