#pragma once
// A question pool as the importer reads it from a published pool and writes
// it: sub-elements, their groups and their questions, in file order. Every
// text holds pool characters only (see Charset.h).

#include <QChar>
#include <QList>
#include <QString>

#include <array>

namespace vel::importer {

// What the program's tables hold and how long a line may be.
constexpr int maxSubelements = 10;
constexpr int maxGroups = 11;
constexpr int maxQuestions = 700;
constexpr int maxLineLength = 255;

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
// ("Technician"); empty for another letter.
QString poolFileName(QChar letter);
QString poolName(QChar letter);

} // namespace vel::importer
