// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A question pool as the importer reads it from a published pool and writes
// it: sub-elements, their groups and their questions, in file order. Every
// text holds pool characters only (see Charset.h).

#include "format/PoolCatalog.h"
#include "format/PoolLimits.h"

#include <array>
#include <QChar>
#include <QList>
#include <QString>

namespace vel::importer {

// What the program's tables hold and how long a line may be: the program's
// own limits (format/PoolLimits.h).
using vel::maxGroups;
using vel::maxLineLength;
using vel::maxQuestions;
using vel::maxSubelements;

struct Question {
    QString id;  // "T1A01": pool letter, sub-element digit, group letter, number
    int key = 0; // 1 to 4 for A to D
    QString text;
    std::array<QString, 4> answers;
};

struct Group {
    QString id; // "T1A"
    QString title;
    QList<Question> questions;
};

struct Subelement {
    QString id; // "T1"
    QString title;
    QList<Group> groups;
};

struct Pool {
    QChar letter; // the title letter: N, T, G, A or E
    QList<Subelement> subelements;
    int questionCount() const;
    int groupCount() const;
};

// A refusal or a warning: the question or header it concerns (empty for the
// whole pool) and what is wrong.
struct Finding {
    QString id;
    QString text;
    QString message() const { return id.isEmpty() ? text : id + QStringLiteral(": ") + text; }
    bool operator==(const Finding&) const = default;
};

// The pool file a title letter belongs to ("TECH.TST") and the pool's name
// ("Technician") come from the program's catalogue (format/PoolCatalog.h).
using vel::poolFileName;
using vel::poolName;

} // namespace vel::importer
