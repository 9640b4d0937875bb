// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: one offscreen application and one program
// folder per process, the program's two windows on that folder, and a walk
// of clicks through an open pool that checks the review after every click.
//
// A target reports a fault by printing what is wrong and aborting, which
// libFuzzer (and the corpus replay of the ordinary build) takes as a crash.

#include "app/MainForm.h"
#include "fuzz/FuzzCheck.h"
#include "soak/ReviewCheck.h"
#include "support/TestSupport.h"

#include <QByteArrayView>
#include <QString>

namespace vel::fuzz {

// The process's application object, created on first use on the offscreen
// platform, with message boxes, sounds and help in recording mode.
void ensureApplication();

// The program folder of this process and the two windows on it. ProgramDir
// is set as the first activation sets it; the windows are never shown, and
// as the first activation never ran, no save is ever offered.
struct Session {
    test::ProgramFolder folder;
    test::Program program;
    Session();
    TMainForm& form() { return program.form(); }
};
Session& session();

// Takes the boxes recorded so far; fails on any that is not a figure report.
void takeFigureReportsOnly(const char* during);

// Clicks, one per script byte and at most maxClicks, one of the enabled
// arrow and answer buttons, the byte choosing which; after every click the
// review must hold (checkReview) and no box but a figure report may have
// been shown.
void walk(TMainForm& form, const test::PoolShape& shape, QByteArrayView script, int maxClicks);

} // namespace vel::fuzz
