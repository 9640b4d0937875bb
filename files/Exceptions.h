// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Errors that a command may raise. An error that no handler catches ends the
// command under way and reaches the user through the general error report
// (ErrorReport.h), which shows its text.

#include <exception>
#include <QByteArray>
#include <QString>

namespace vel {

class Error : public std::exception {
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A text that is not a whole decimal number: "'%s' is not a valid integer value".
class ConvertError : public Error {
public:
    using Error::Error;
};

// A read outside a list of lines: "List index out of bounds (%d)".
class ListError : public Error {
public:
    using Error::Error;
};

// A table entry outside the table's bounds: "Range check error".
class RangeError : public Error {
public:
    using Error::Error;
};

// A file that cannot be opened for reading: "Cannot open file %s".
class FileOpenError : public Error {
public:
    using Error::Error;
};

} // namespace vel
