#include "importer/PoolLayout.h"

#include "importer/Charset.h"

namespace vel::importer {
namespace {

const QString letters = QStringLiteral("ABCD");

} // namespace

QString subelementLine(const Subelement& sub) {
    return QStringLiteral("SUBELEMENT ") + sub.id.mid(1, 1) + u' ' + sub.title;
}

QString groupLine(const Group& group) {
    return QStringLiteral("GROUP ") + group.id.mid(1, 2) + u' ' + group.title;
}

QString questionLine(QChar letter, const Question& q) {
    if (letter == u'E')
        return q.text;
    return q.id.mid(3, 2) + u' ' + q.text;
}

QString answerLine(int answer, const QString& text) {
    return letters[answer] + QStringLiteral(".") + text;
}

QStringList poolLines(const Pool& pool) {
    QStringList lines;
    for (const Subelement& sub : pool.subelements) {
        lines << subelementLine(sub) << QString::number(sub.groups.size());
        for (const Group& group : sub.groups) {
            lines << groupLine(group);
            for (const Question& q : group.questions) {
                lines << questionLine(pool.letter, q) << QString::number(q.key);
                for (int k = 0; k < 4; ++k)
                    lines << answerLine(k, q.answers[k]);
            }
        }
    }
    return lines;
}

QByteArray poolFileBytes(const Pool& pool) {
    QByteArray bytes;
    for (const QString& line : poolLines(pool)) {
        bytes += toWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString shortenedToFit(const QString& prefix, const QString& text, int maxLength) {
    if (prefix.size() + text.size() <= maxLength)
        return text;
    const qsizetype room = maxLength - prefix.size() - 3;
    if (room <= 0)
        return QString();
    qsizetype cut = text.lastIndexOf(u' ', room);
    if (cut <= 0)
        cut = room;
    QString kept = text.left(cut);
    while (kept.endsWith(u' '))
        kept.chop(1);
    return kept + QStringLiteral("...");
}

void fitPool(Pool& pool, bool strict, QList<Finding>& refusals, QList<Finding>& warnings) {
    auto fitText = [&](const QString& id, const QString& what, const QString& prefix,
                       QString& text) {
        const qsizetype length = prefix.size() + text.size();
        if (length <= maxLineLength)
            return;
        if (strict) {
            refusals.append({id, QStringLiteral("the %1 line is %2 characters long; the program "
                                                "reads %3 (without --strict it is shortened)")
                                     .arg(what)
                                     .arg(length)
                                     .arg(maxLineLength)});
            return;
        }
        text = shortenedToFit(prefix, text);
        warnings.append({id, QStringLiteral("the %1 line is %2 characters long; the program "
                                            "reads %3: shortened to \"...%4\"")
                                 .arg(what)
                                 .arg(length)
                                 .arg(maxLineLength)
                                 .arg(text.right(40))});
    };
    for (Subelement& sub : pool.subelements) {
        sub.title = shortenedToFit(subelementLine({sub.id, QString(), {}}), sub.title);
        for (Group& group : sub.groups) {
            group.title = shortenedToFit(groupLine({group.id, QString(), {}}), group.title);
            for (Question& q : group.questions) {
                const QString questionPrefix = questionLine(pool.letter, {q.id, 0, QString(), {}});
                fitText(q.id, QStringLiteral("question"), questionPrefix, q.text);
                for (int k = 0; k < 4; ++k)
                    fitText(q.id, QStringLiteral("answer %1").arg(letters[k]),
                            answerLine(k, QString()), q.answers[k]);
            }
        }
    }
}

} // namespace vel::importer
