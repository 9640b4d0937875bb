// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ordered list of single-byte lines whose every read is checked: a read
// outside the list raises ListError, never undefined behaviour.
//
// The lines are kept as spans of one text, so that a list of thousands of
// lines costs one buffer, and a line read from it is a view of that text
// (no copy) that stays valid while the list is not changed.

#include <cstdint>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <vector>

namespace vel {

class StringList {
public:
    struct Span {
        qsizetype start;
        qsizetype length;
    };

    int count() const { return static_cast<int>(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    QByteArray at(int index) const;
    QByteArray operator[](int index) const { return at(index); }
    // The line as a plain view, for the scans that only look at it.
    QByteArrayView view(int index) const {
        if (index < 0 || index >= count())
            raiseIndexError(index);
        const Span& span = m_spans[static_cast<size_t>(index)];
        return QByteArrayView(m_text.constData() + span.start, span.length);
    }
    void clear();
    // A text and the spans of its lines.
    void assign(QByteArray text, std::vector<Span> spans);
    // The text the lines are spans of, and the line that holds its byte at
    // offset (the last line for an offset past them all).
    const QByteArray& text() const { return m_text; }
    int lineAt(qsizetype offset) const;

private:
    [[noreturn]] static void raiseIndexError(int index);
    QByteArray m_text;
    std::vector<Span> m_spans;
};

} // namespace vel
