// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pool as the study tools see it, built once from a parsed pool (the pool
// model of format/Pool.h and the lines it was read from): every question
// with its published id, its identity, its key and its texts, and every
// sub-element and group with its title and the span of its questions. The
// practice sessions, the exam's figures and velmora-progress all take a
// pool from here, so that each question has one id and one identity in
// every tool, and the journal lines one tool writes are the history the
// others read.
//
// Questions are named by their place in the pool, counted from 0 in pool
// order; a span of them is a QuestionSpan.

#include "files/StringList.h"
#include "format/Pool.h"
#include "format/QuestionIdentity.h"

#include <array>
#include <optional>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

// The questions of a group or sub-element: places in the study pool's
// questions, first inclusive, end exclusive, counted from 0.
struct QuestionSpan {
    int first = 0;
    int end = 0;
    int size() const { return end - first; }
    bool isEmpty() const { return end <= first; }
    bool contains(int question) const { return question >= first && question < end; }
    bool operator==(const QuestionSpan&) const = default;
};

struct StudyQuestion {
    QString id;                    // published: "T5B07"
    QuestionIdentity identity = 0; // who it is across editions
    int key = 1;                   // 1 to 4 for A to D
    QString text;
    std::array<QString, 4> answers;
    int subelement = 0; // places in the study pool's sub-elements and groups
    int group = 0;
};

struct StudyGroup {
    QString id;         // "T5B": the title letter and the group's designator
    QString title;      // as the window shows it
    QString plainTitle; // as the file gives it after the id, without the window's blanks
    int subelement = 0;
    QuestionSpan questions;
};

struct StudySubelement {
    QString id;    // "T5", or empty where the header gives none
    QString title; // as the window shows it
    QuestionSpan questions;
};

struct StudyPool {
    QChar letter;    // the title letter: N, T, G, A or E
    QString name;    // today's name, "Technician (Element 2)"
    QString letters; // of its review file and practice journal, "Tec"
    QList<StudySubelement> subelements;
    QList<StudyGroup> groups;
    QList<StudyQuestion> questions;

    int questionCount() const { return static_cast<int>(questions.size()); }
    // Every question's identity, in pool order.
    QList<QuestionIdentity> identities() const;
    // Every group's questions, in pool order: what an exam draws from.
    QList<QuestionSpan> groupSpans() const;
};

// The study pool of a pool read from its lines, named as the catalogue names
// the pool of its title letter. Each question's published id is the one the
// file gives; else the one recorded beside the pool (recordedIds, from
// parseRecordedIds); else the one counted within its group.
StudyPool studyPool(const Pool& pool, const StringList& lines,
                    const std::optional<QStringList>& recordedIds = std::nullopt);

// The pool of a catalogue entry (format/PoolCatalog.h) as the catalogue
// names it, before it is read: its letter, name and letters, no questions.
StudyPool poolOfEntry(int entry);

// The pool file of a catalogue entry in dir, as it lies on disk
// (POOLS/TECH.TST in any letter case).
QString poolFilePath(const QString& dir, int entry);

// Whether the pool of the catalogue entry lies in dir (which ends with its
// separator) under the name the program's start-up looks for.
bool poolPresent(const QString& dir, int entry);

// The pool of a catalogue entry, found, read and refused as the program does
// it, with the ids recorded beside it.
struct StudyPoolLoad {
    enum class Problem {
        None,
        NotAFile,   // nothing at the name is a regular file
        TooLarge,   // larger than any question pool (format/PoolLimits.h)
        Unreadable, // it cannot be opened or read
        Refused,    // the program's check of the layout refuses it
    };
    StudyPool pool; // named and lettered even when it cannot be read; else empty
    QString path;   // the pool file as it lies on disk
    Problem problem = Problem::None;
    QString text; // the pool reader's report ("Cannot open file ...", or "Sorry--..." of a refusal)
    qint64 size = 0; // for TooLarge: its bytes
    bool ok() const { return problem == Problem::None; }
};
StudyPoolLoad loadStudyPool(const QString& dir, int entry);

} // namespace vel
