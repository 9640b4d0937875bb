// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/BitBtn.h"

#include <QIcon>

namespace vel {

namespace {

// One half of the picture with every pixel of the transparent colour made
// fully transparent.
QPixmap halfWithTransparency(const QImage& picture, int left, int width, QRgb transparent) {
    QImage half =
        picture.copy(left, 0, width, picture.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            if ((line[x] & 0x00ffffffu) == (transparent & 0x00ffffffu))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(half);
}

} // namespace

Glyph::Glyph(const QImage& sideBySide) : m_source(sideBySide) {
    if (sideBySide.isNull() || sideBySide.width() < 1 || sideBySide.height() < 1)
        return;
    const QImage picture = sideBySide.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    // A picture at least twice as wide as high holds the two images side by
    // side; a narrower one holds the normal image only, which then serves
    // the disabled state as well.
    if (picture.width() >= 2 * picture.height()) {
        const int half = picture.width() / 2;
        m_normal = halfWithTransparency(picture, 0, half, transparent);
        m_disabled = halfWithTransparency(picture, half, half, transparent);
    } else {
        m_normal = halfWithTransparency(picture, 0, picture.width(), transparent);
        m_disabled = m_normal;
    }
}

Glyph Glyph::fromXpm(const char* const* xpm) {
    return Glyph(QImage(xpm));
}

BitBtn::BitBtn(QWidget* parent) : PushButton(parent) {}

void BitBtn::setHint(const QString& hint) {
    setToolTip(hint);
    setAccessibleName(hint);
}

void BitBtn::setGlyph(const Glyph& glyph) {
    m_glyph = glyph;
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    QIcon icon;
    icon.addPixmap(glyph.normal(), QIcon::Normal);
    icon.addPixmap(glyph.disabled(), QIcon::Disabled);
    setIcon(icon);
    setIconSize(glyph.normal().size());
}

} // namespace vel
