// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder as an import may leave it: the window reads a pool
// and its review file only while no import writes them, finishes an import
// cut short first (by the recovery the next import would make), and never
// loads or saves a review over a pool replaced since it was opened: the
// statuses then go to a kept name, beside the review file the import wrote.

#include "app/MainForm.h"
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/FileSet.h"
#include "files/UserFile.h"
#include "format/PoolCatalog.h"
#include "format/ReviewFile.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <QFileInfo>

namespace vel {
namespace {

// The folder's sentences, a line each as the window's boxes say them.
QString sentences(const QStringList& told) {
    return toldSentences(told, u'\r');
}

} // namespace

bool TMainForm::HoldFolder(FolderReading& reading, const QString& notDone) {
    const FolderReading::State state = reading.take(ProgramDir);
    if (FolderReading::readable(state)) {
        if (!reading.told().isEmpty())
            messageBox(sentences(reading.told()), MsgKind::Information, MsgButtons::OK);
        return true;
    }
    messageBox(QStringLiteral("Sorry--") + sentences(reading.told()) + QLatin1Char('\r') + notDone,
               MsgKind::Information, MsgButtons::OK);
    return false;
}

bool TMainForm::ReviewFileTakesTheSave(FolderReading& reading, const QByteArray& statuses) {
    const FolderReading::State state = reading.take(ProgramDir);
    if (!FolderReading::readable(state)) {
        KeepReviewAside(statuses, sentences(reading.told()) +
                                      QStringLiteral("\rThe review file is not replaced now."));
        return false;
    }
    if (!reading.told().isEmpty())
        messageBox(sentences(reading.told()), MsgKind::Information, MsgButtons::OK);
    bool replaced = false;
    if (const int error = PoolReplaced(replaced)) {
        messageBox(saveFailureText(error, reviewFileName(ProgramDir, reviewLetters(windowTitle()))),
                   MsgKind::Information, MsgButtons::OK);
        return false;
    }
    if (replaced)
        KeepReviewAside(statuses, QStringLiteral("The question pool file\r\r") + PoolPath +
                                      QStringLiteral("\r\rwas replaced while this review was "
                                                     "open, by an import of another\redition."));
    return !replaced;
}

int TMainForm::PoolReplaced(bool& replaced) const {
    replaced = false;
    if (PoolPath.isEmpty())
        return 0;
    struct stat now {};
    if (fileio::statFile(PoolPath, &now) != 0) {
        if (errno != ENOENT)
            return errno;
        replaced = true;
        return 0;
    }
    // An import puts a new file in place; an import undone puts the very
    // file back, unchanged.
    replaced = !sameFile(PoolFound, now) || now.st_size != PoolFound.st_size ||
               now.st_mtim.tv_sec != PoolFound.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != PoolFound.st_mtim.tv_nsec;
    return 0;
}

void TMainForm::KeepReviewAside(const QByteArray& statuses, const QString& why) {
    const QString letters = reviewLetters(windowTitle());
    const QString review = matchCase(ProgramDir, QStringLiteral("review.") + letters);
    // The kept file of an earlier save of this window is written again;
    // otherwise the first kept name free, never one that lies there.
    QString kept;
    fileio::FileSet::WriteOptions options{std::nullopt, true, false};
    fileio::EntryKind kind = fileio::EntryKind::Nothing;
    struct stat found {};
    if (!KeptReview.isEmpty() && fileio::entryKind(KeptReview, kind, &found) == 0 &&
        (kind == fileio::EntryKind::Regular || kind == fileio::EntryKind::Nothing)) {
        kept = KeptReview;
        if (kind == fileio::EntryKind::Regular)
            options.found = found;
    }
    for (int n = 1; kept.isEmpty() && n <= maxKeptNames; ++n) {
        const QString name = ProgramDir + keptReviewName(QFileInfo(review).fileName(), n);
        if (fileio::entryKind(name, kind) == 0 && kind == fileio::EntryKind::Nothing)
            kept = name;
    }
    int error = kept.isEmpty() ? EEXIST : 0;
    if (!error) {
        fileio::FileSet set(reviewTemporaryTag);
        set.write(kept, statuses, options);
        if (!set.prepare() || !set.commit())
            error = set.failure().error;
    }
    if (error) {
        messageBox(saveFailureText(error, kept.isEmpty() ? review : kept), MsgKind::Information,
                   MsgButtons::OK);
        return;
    }
    KeptReview = kept;
    messageBox(why + QStringLiteral("\r\rThis review's answers are kept in\r\r") + kept +
                   QStringLiteral("\r\rand the review file\r\r") + review +
                   QStringLiteral("\r\ris left as it is."),
               MsgKind::Information, MsgButtons::OK);
}

} // namespace vel
