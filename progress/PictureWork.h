// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures' part of velmora-progress: the module
// libvelmora-progress-pictures.so beside the command, with Qt Gui, Qt Svg
// and the fonts' libraries, loaded only for a --png or --svg, so that a text
// report loads no more than Qt Core. Its one entry,
// velmoraProgressPictures, gives what the command needs of it.

#include "progress/Progress.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace vel::progress {

struct PictureWork {
    // The application the pictures are drawn in, off screen.
    QCoreApplication* (*application)(int& argc, char** argv);
    // As ProgressPicture.h's writePng and writeSvg.
    QString (*writePng)(const QString& path, const QList<PoolProgress>& pools);
    QString (*writeSvg)(const QString& path, const QList<PoolProgress>& pools);
};

// The module's file name, looked for in the folder of the command's own file.
inline constexpr char pictureModuleName[] = "libvelmora-progress-pictures.so";

} // namespace vel::progress

extern "C" const vel::progress::PictureWork* velmoraProgressPictures();
