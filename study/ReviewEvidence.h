// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's review file (format/ReviewFile.h) as evidence of the
// learner's first answers: found and followed by the review file's own link
// rule, used only when it fits its pool (one status byte per question, no
// more and no fewer: a file of another length was written for another pool
// or edition, and its statuses would lie on the wrong questions), its
// answers dated on the UTC day of the file's modification time. Every study
// tool reads it here; each says in its own words what it found.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace vel {

// The review file as evidence: its statuses (one byte per question; empty
// when there is none) and the UTC date of its modification time.
struct ReviewEvidence {
    QByteArray statuses;
    QDate day;
};

// How the file is opened.
enum class ReviewOpening {
    // As the window loads it (loadReviewFile: for reading and writing), so
    // that a file the window would refuse to load is refused: for a tool
    // that shows the review as the window would take it.
    AsTheWindow,
    // For reading only, never for writing, so that a read-only file or
    // folder still gives its evidence and a window saving the file at that
    // moment is never disturbed: for a tool that writes beside the window.
    ReadOnly,
};

struct ReviewFileRead {
    enum class Outcome {
        None,       // nothing at the name
        NotAFile,   // something at the name that is no regular file (a FIFO, a folder)
        Refused,    // the link rule refuses what lies at the name
        Unreadable, // it could not be opened or read
        WrongSize,  // it does not fit the pool
        Used,       // read whole, and it fits
    };
    Outcome outcome = Outcome::None;
    QString name;            // as it lies on disk (or would)
    int error = 0;           // for NotAFile, Refused and Unreadable: the host error number
    qint64 size = 0;         // for WrongSize: the bytes it holds
    ReviewEvidence evidence; // for Used
    bool used() const { return outcome == Outcome::Used; }
};

// The review file of the letters ("Tec") in dir (ending with its
// separator), for a pool of the number of questions.
ReviewFileRead readReviewFile(const QString& dir, const QString& letters, int questions,
                              ReviewOpening opening);

} // namespace vel
