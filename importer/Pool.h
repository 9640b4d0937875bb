// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A question pool as the importer reads it from a published pool and writes
// it: sub-elements, their groups and their questions, in file order. Every
// text holds pool characters only (see Charset.h); the ids are the
// publisher's ("T1", "T1A", "T1A01": pool letter, sub-element digit, group
// letter, number).

#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolLimits.h"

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

// The pool is the program's pool model (format/Pool.h): the importer builds
// one from a published pool and writes it (PoolLayout.h). It leaves the
// questions' numbers and the lines at 0: they are the file's, given by
// parsePool when the file is read back.
using vel::Group;
using vel::Pool;
using vel::Question;
using vel::Subelement;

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
