// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/QuestionIdentity.h"

#include "format/Ansi.h"

#include <QCryptographicHash>
#include <QSet>

namespace vel {

QByteArray identityField(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    bool blank = false;
    for (const char c : bytes) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

QuestionIdentity questionIdentity(QByteArrayView text, const std::array<QByteArrayView, 4>& answers,
                                  QByteArrayView key) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&](QByteArrayView field) {
        hash.addData(identityField(field));
        hash.addData(QByteArrayView("\n", 1));
    };
    add(text);
    for (const QByteArrayView& answer : answers)
        add(answer);
    add(key);
    const QByteArray digest = hash.result();
    QuestionIdentity value = 0;
    for (int k = 0; k < 8; ++k)
        value = (value << 8) | static_cast<unsigned char>(digest[k]);
    return value;
}

QuestionIdentity questionIdentity(const QString& text, const std::array<QString, 4>& answers,
                                  int key) {
    const QByteArray t = toAnsi(text);
    const std::array<QByteArray, 4> a{toAnsi(answers[0]), toAnsi(answers[1]), toAnsi(answers[2]),
                                      toAnsi(answers[3])};
    const QByteArray k = QByteArray::number(key);
    return questionIdentity(t, {a[0], a[1], a[2], a[3]}, k);
}

QString identityText(QuestionIdentity identity) {
    return QStringLiteral("%1").arg(identity, 16, 16, QLatin1Char('0'));
}

std::optional<QuestionIdentity> parseIdentity(QByteArrayView hex) {
    if (hex.size() != 16)
        return std::nullopt;
    QuestionIdentity value = 0;
    for (const char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = (value << 4) | static_cast<QuestionIdentity>(digit);
    }
    return value;
}

bool isPublishedId(QStringView text) {
    if (text.size() != 5)
        return false;
    auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return upper(text[0]) && digit(text[1]) && upper(text[2]) && digit(text[3]) && digit(text[4]);
}

QString countedId(QChar titleLetter, const QString& groupDesignator, int placeInGroup) {
    return QString(titleLetter) + groupDesignator +
           QStringLiteral("%1").arg(placeInGroup, 2, 10, QLatin1Char('0'));
}

QString recordedIdsFileName(const QString& poolFileName) {
    const qsizetype dot = poolFileName.lastIndexOf(u'.');
    return (dot < 0 ? poolFileName : poolFileName.left(dot)) + QStringLiteral(".IDS");
}

QByteArray recordedIdsBytes(const QStringList& ids) {
    QByteArray out;
    for (const QString& id : ids)
        out += id.toLatin1() + '\n';
    return out;
}

std::optional<QStringList> parseRecordedIds(const QByteArray& bytes, int questionCount) {
    if (!bytes.endsWith('\n') && !bytes.isEmpty())
        return std::nullopt;
    QStringList ids;
    QSet<QString> seen;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const QString id = QString::fromLatin1(bytes.mid(start, end - start));
        if (!isPublishedId(id) || seen.contains(id) || ids.size() >= questionCount)
            return std::nullopt;
        seen.insert(id);
        ids.append(id);
        start = end + 1;
    }
    if (ids.size() != questionCount)
        return std::nullopt;
    return ids;
}

QString publishedId(const QString& fromFile, const std::optional<QStringList>& recorded, int number,
                    QChar titleLetter, const QString& groupDesignator, int placeInGroup) {
    if (isPublishedId(fromFile))
        return fromFile;
    if (recorded && number >= 1 && number <= recorded->size())
        return recorded->at(number - 1);
    return countedId(titleLetter, groupDesignator, placeInGroup);
}

} // namespace vel
