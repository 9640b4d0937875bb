// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files the study layer keeps beside a journal so that a report does
// not work out unchanged history again: the fit file (FitFile.h) and the
// state file (StateFile.h). Both are read and trusted by one rule: found by
// the link rule (files/UserFile.h), read up to a bound, used only where
// their reader takes them as they stand; anything else is said and the file
// is made again and written by the rule of every output
// (files/OutputFile.h), whole or not at all. And both write their numbers
// and checks in the same plain forms.
//
// A symbolic link at a kept file's name is neither read nor written
// through, whoever made it: a kept file is the tools' own, made again at
// will, so following a link there gains nothing, while a link in a folder
// someone hands you (an unpacked archive's links are the unpacker's own)
// would have a mere report write over whatever file it leads to. The file
// is then made again for each report and the report says why.

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vel {

// Sixteen lower-case hexadecimal digits, and back (exactly sixteen).
QByteArray hex64(quint64 x);
std::optional<quint64> hexNumber(QByteArrayView text);
// A whole number of at most nine digits, no sign, no leading zero.
std::optional<int> wholeNumber(QByteArrayView text);

// Why a kept file was not used, where its reader says only that it is of
// other answers: no fault, the history has changed since.
inline constexpr const char* otherAnswers = "it is of other answers";

// What lies at a kept file's name. kind names it in the problem ("fit
// file").
struct KeptFileRead {
    std::optional<QByteArray> bytes; // a regular file of the learner's, within the bound
    QString problem;                 // why not, where something lay there
};
KeptFileRead readKeptFile(const QString& name, const QString& kind, qsizetype most);

// The problem of a kept file its reader refused for why; none where why is
// otherAnswers.
QString keptFileRefused(const QString& name, const QString& kind, const QString& why);

// Writes a kept file made again by the rule of every output. Returns the
// problem where it cannot be, with what happens instead (again: "the fit is
// made again for each report"), joined to problem; problem as it is
// otherwise.
QString writeKeptFile(const QString& name, const QString& kind, const QByteArray& bytes,
                      const QString& again, const QString& problem, bool* written = nullptr);

} // namespace vel
