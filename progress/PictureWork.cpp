// SPDX-License-Identifier: GPL-3.0-or-later
// The module of velmora-progress's pictures (PictureWork.h).
#include "progress/PictureWork.h"

#include "progress/ProgressPicture.h"

#include <QGuiApplication>

namespace {

QCoreApplication* application(int& argc, char** argv) {
    // The command never shows a window: the pictures need Qt Gui's fonts,
    // drawn off screen, with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

constexpr vel::progress::PictureWork work{application, vel::progress::writePng,
                                          vel::progress::writeSvg};

} // namespace

extern "C" __attribute__((visibility("default"))) const vel::progress::PictureWork*
velmoraProgressPictures() {
    return &work;
}
