// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four kinds of input: a published pool as a Word document (.docx), as a
// PDF file, or as its text exported as plain text (UTF-8 or Windows-1252,
// any line ending), and a folder in the layout of Debian's hamexam package:
// one file per question, named by its id, in folders T/, G/ and E/ (or the
// questions' folder itself), with no header lines.

#include "importer/Inputs.h"
#include "reader/Docx.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vel::importer {

// Whether a text is within the bounds of a pool's (Limits.h); false with
// error saying what makes it too large: too many lines, or a line too long.
bool checkSourceText(QStringView text, QString& error);
// The same for text already in lines (the paragraphs of a PDF file).
bool checkSourceLines(const QStringList& lines, QString& error);

// Reads one input in this process. letters selects the pools of a hamexam
// folder ("TG"); empty selects them all. The importer itself reads its
// inputs in a process of its own (ReaderChild.h); this is what that process
// runs, and what the tests and fuzz targets of the parsing call.
InputRead readInput(const QString& path, const QString& letters = QString());

// An input read in two steps: its files gathered (every file the input
// needs opened and read whole, up to its bound, and nothing parsed), then
// parsed without a file opened. The reader process shuts itself off from
// the file system between the two.
struct QuestionFile {
    QString name;
    QByteArray bytes;
    QString error; // it could not be read
};
struct QuestionFolder {
    QString path;
    QList<QuestionFile> files; // named as questions, by name
};
struct InputFiles {
    QString path;
    QString error; // the input cannot be read at all
    bool folder = false;
    QByteArray bytes;              // a file's
    QList<QuestionFolder> folders; // a hamexam folder's
};
InputFiles gatherInput(const QString& path, const QString& letters = QString());
InputRead parseInput(const InputFiles& files);

} // namespace vel::importer
