// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the build: writes the pixels of the program's icon (a PNG) as a
// C++ header, so that the windows show it without an image reader.
//
//   velmora_icon_pixels <picture.png> <header.h>

#include <cstdio>
#include <QImage>
#include <QString>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: velmora_icon_pixels <picture.png> <header.h>\n", stderr);
        return 2;
    }
    const QImage read(QString::fromLocal8Bit(argv[1]));
    if (read.isNull()) {
        std::fprintf(stderr, "velmora_icon_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage image = read.convertToFormat(QImage::Format_ARGB32);
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out,
                 "// Written by velmora_icon_pixels from %s: its pixels, 0xAARRGGBB, row by row.\n"
                 "#pragma once\n"
                 "inline constexpr int programIconWidth = %d;\n"
                 "inline constexpr int programIconHeight = %d;\n"
                 "inline constexpr unsigned programIconPixels[] = {",
                 argv[1], image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            std::fprintf(out, "%s0x%08x,", x % 8 == 0 ? "\n    " : " ", unsigned(row[x]));
    }
    std::fputs("\n};\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
