// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the importer finds wrong with a pool: a refusal or a warning, told
// with the id of what it concerns.

#include <QString>

namespace vel::importer {

// A refusal or a warning: the question or header it concerns (empty for the
// whole pool) and what is wrong.
struct Finding {
    QString id;
    QString text;
    QString message() const { return id.isEmpty() ? text : id + QStringLiteral(": ") + text; }
    bool operator==(const Finding&) const = default;
};

} // namespace vel::importer
