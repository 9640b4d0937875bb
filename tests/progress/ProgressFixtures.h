// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small program folders for the progress tests: pools made to a given shape
// of sub-elements and groups, and review files of given statuses.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace progress_test {

// A pool whose sub-element k holds groups of the given numbers of questions.
// Sub-element k is titled "Topic k:part k", group j of it "Group kj".
inline QByteArray makePool(const QList<QList<int>>& subs) {
    QByteArray text;
    int question = 0;
    for (int s = 0; s < subs.size(); ++s) {
        text += "SUBELEMENT " + QByteArray::number(s + 1) + " Topic " + QByteArray::number(s + 1) +
                ":part " + QByteArray::number(s + 1) + "\r\n";
        text += QByteArray::number(subs[s].size()) + "\r\n";
        for (int g = 0; g < subs[s].size(); ++g) {
            text += "GROUP " + QByteArray::number(s + 1) + char('A' + g) + " Group " +
                    QByteArray::number(s + 1) + QByteArray::number(g + 1) + "\r\n";
            for (int q = 0; q < subs[s][g]; ++q) {
                ++question;
                text += QByteArray::number(question % 100).rightJustified(2, '0') +
                        ".Which one is question " + QByteArray::number(question) + "?\r\n";
                text += QByteArray::number(1 + question % 4) + "\r\nA.one\r\nB.two\r\nC.three\r\n"
                                                               "D.four\r\n";
            }
        }
    }
    return text;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Statuses: 'r' right (0), a digit 1-4 wrong, '.' unanswered (255), any other
// character its own byte value.
inline QByteArray statuses(const char* codes) {
    QByteArray out;
    for (const char* c = codes; *c; ++c) {
        if (*c == 'r')
            out += char(0);
        else if (*c >= '1' && *c <= '4')
            out += char(*c - '0');
        else if (*c == '.')
            out += char(255);
        else
            out += *c;
    }
    return out;
}

} // namespace progress_test
