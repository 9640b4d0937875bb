// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One pool as a practice session sees it, and what a session needs of the
// learner's memory of that pool and of its practice journal. The window
// works on these alone; PoolDeck.h gives the deck from a program folder's
// pool, JournalStudy.h the study from its journal and review file, and tests
// give them by hand.

#include "session/Session.h"

#include <array>
#include <optional>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::practice {

struct Deck {
    struct Subelement {
        QString id;
        QString title; // as the window shows it
    };
    struct Group {
        QString id;
        QString title;
        int subelement = 0;
        int first = 0; // the places of its first question and of the one after its last
        int end = 0;
    };
    struct Question {
        QString id; // published, "T5B07"
        int subelement = 0;
        int group = 0;
        int key = 1;          // 1 to 4
        quint64 identity = 0; // who it is across editions (format/QuestionIdentity.h)
        QString text;
        std::array<QString, 4> answers;
    };
    QChar letter;  // the pool's title letter
    QString title; // today's name, "Technician (Element 2)"
    QList<Subelement> subelements;
    QList<Group> groups;
    QList<Question> questions;

    QList<GroupSpan> spans() const;
};

class Study {
public:
    virtual ~Study() = default;

    // The memory of every question of the deck, in pool order, on the day.
    virtual QList<DrillInput> memory(QDate day) const = 0;
    // The chance of passing the exam on the day, 0 to 1.
    virtual double chanceOfPassing(QDate day) const = 0;
    // The chance of passing as it stood at the end of the last day before
    // the given one on which the journal has answers, and that day; none
    // when there is no such day.
    struct Earlier {
        QDate day;
        double chance = 0;
    };
    virtual std::optional<Earlier> chanceBefore(QDate day) const = 0;
    // The number the next practice exam takes in the journal (exam-N).
    virtual int nextExamNumber() const = 0;
    // The journal's file name, for the messages.
    virtual QString journalName() const = 0;
    // What is wrong with the journal or the review file as read: a file
    // refused, lines not used. Empty when nothing is.
    virtual QStringList problems() const = 0;
    // Appends one graded answer (1 to 4) of the question at the place in the
    // deck, given at the time, in a drill (exam 0) or in practice exam N,
    // and makes it durable. Returns an empty text once it is written, otherwise what went
    // wrong, naming the file and the reason; then nothing was written.
    virtual QString record(int question, int exam, int answer, bool right,
                           const QDateTime& when) = 0;
};

} // namespace vel::practice
