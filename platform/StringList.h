#pragma once
// An ordered list of single-byte lines whose every read is checked: a read
// outside the list raises ListError, never undefined behaviour.

#include <QByteArray>
#include <QList>

namespace vel {

class StringList {
public:
    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QByteArray& at(int index) const;
    const QByteArray& operator[](int index) const { return at(index); }
    void clear() { m_lines.clear(); }
    void assign(QList<QByteArray> lines) { m_lines = std::move(lines); }
    const QList<QByteArray>& lines() const { return m_lines; }

private:
    QList<QByteArray> m_lines;
};

} // namespace vel
