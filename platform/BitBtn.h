// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture buttons. A picture (a glyph) holds two 16 x 16 images side by
// side: the normal one on the left, the one for the disabled state on the
// right. The colour of the bottom-left pixel is transparent.

#include "platform/Controls.h"

#include <QImage>
#include <QPixmap>

namespace vel {

class Glyph {
public:
    Glyph() = default;
    // From a 32 x 16 image holding the two halves.
    explicit Glyph(const QImage& sideBySide);
    static Glyph fromXpm(const char* const* xpm);

    bool isNull() const { return m_normal.isNull(); }
    const QPixmap& normal() const { return m_normal; }
    const QPixmap& disabled() const { return m_disabled; }
    // The 32 x 16 picture as it was given, before the transparent colour was
    // taken out.
    const QImage& source() const { return m_source; }

private:
    QImage m_source;
    QPixmap m_normal;
    QPixmap m_disabled;
};

// A push button that can carry a glyph beside or instead of its caption,
// and a general-purpose integer tag.
class BitBtn : public PushButton {
    Q_OBJECT
public:
    explicit BitBtn(QWidget* parent = nullptr);

    void setGlyph(const Glyph& glyph);
    const Glyph& glyph() const { return m_glyph; }
    void clearGlyph() { setGlyph(Glyph()); }
    // Copies the picture of another button, as the VCL's Glyph assignment does.
    void copyGlyphFrom(const BitBtn& other) { setGlyph(other.glyph()); }

    // What the button does, for a button that shows only a picture: its
    // tooltip and the name the accessibility tools read out.
    void setHint(const QString& hint);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    Glyph m_glyph;
    int m_tag = 0;
};

} // namespace vel
