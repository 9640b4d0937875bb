// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/MarkColours.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

double linear(int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const MarkColours& marksOn(Rgb background) {
    // Against white the light set, against black the dark one: the set
    // whose right colour stands out more.
    return contrastRatio(marksOnLight.right, background) >=
                   contrastRatio(marksOnDark.right, background)
               ? marksOnLight
               : marksOnDark;
}

} // namespace vel
