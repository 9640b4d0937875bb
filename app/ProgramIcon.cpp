// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIcon.h"

#include "ProgramIconPixels.h"

#include <QImage>
#include <QPixmap>

namespace vel {

QIcon programIcon() {
    // QImage takes the array's length on trust; too few pixels would be read past the end.
    static_assert(sizeof(programIconPixels) ==
                  sizeof(unsigned) * programIconWidth * programIconHeight);
    static_assert(sizeof(unsigned) == sizeof(QRgb));
    // Borrows the pixels without copying them; rows follow each other unpadded.
    const QImage image(reinterpret_cast<const uchar*>(programIconPixels), programIconWidth,
                       programIconHeight, programIconWidth * int(sizeof(QRgb)),
                       QImage::Format_ARGB32);
    // A pixmap needs the QGuiApplication to exist first.
    return QIcon(QPixmap::fromImage(image));
}

} // namespace vel
