// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/StringList.h"

#include "files/BoundedArray.h"
#include "files/Exceptions.h"

#include <algorithm>

namespace vel {

// Reads single lines out of one shared text by their spans, which assign takes in together with
// it. The bytes at returns still point into that text.
QByteArray StringList::at(int index) const {
    const QByteArrayView line = view(index);
    return QByteArray::fromRawData(line.data(), line.size());
}

void StringList::raiseIndexError(int index) {
    throw ListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void StringList::clear() {
    m_text.clear();
    m_spans.clear();
}

void StringList::assign(QByteArray text, std::vector<Span> spans) {
    m_text = std::move(text);
    m_spans = std::move(spans);
}

int StringList::lineAt(qsizetype offset) const {
    const auto after =
        std::upper_bound(m_spans.begin(), m_spans.end(), offset,
                         [](qsizetype o, const Span& span) { return o < span.start; });
    return std::max(0, static_cast<int>(after - m_spans.begin()) - 1);
}

void raiseRangeError() {
    throw RangeError(QStringLiteral("Range check error"));
}

} // namespace vel
