// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/PublishedText.h"

#include "format/PoolCatalog.h"
#include "format/RuleCitations.h"
#include "importer/Charset.h"

#include <algorithm>
#include <optional>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace vel::importer {
namespace {

// Question ids: pool letter, sub-element digit, group letter, two digits.
const QRegularExpression
    questionHeader(QStringLiteral(R"(^([NTGAE][0-9][A-Z][0-9]{2})\s*\(\s*([^()]*?)\s*\)\s*(.*)$)"));
const QRegularExpression
    idLed(QStringLiteral(R"(^([NTGAE][0-9][A-Z][0-9]{2})(?![0-9A-Za-z])(.*)$)"));
const QRegularExpression deletedNotice(QStringLiteral(R"(\b(deleted|withdrawn|removed)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
const QRegularExpression
    subelementHeader(QStringLiteral(R"(^SUBELEMENT\s*([NTGAE][0-9])(?![0-9A-Za-z])\s*(.*)$)"),
                     QRegularExpression::CaseInsensitiveOption);
const QRegularExpression
    groupHeader(QStringLiteral(R"(^([NTGAE][0-9][A-Z])(?![0-9A-Za-z])\s*(.*)$)"));
const QRegularExpression answerLine(QStringLiteral(R"(^([A-D])\.\s*(.*)$)"));
const QRegularExpression separatorLine(QStringLiteral(R"(^~~+$)"));
const QRegularExpression
    endOfText(QStringLiteral(R"(^~*\s*end\s+of\s+question\s+pool\s+text\s*~*$)"),
              QRegularExpression::CaseInsensitiveOption);
const QRegularExpression citation(QStringLiteral(R"(^\[([^\]]*)\]\s*(.*)$)"));
const QRegularExpression titleSeparator(QStringLiteral(R"(^[-:]\s*)"));

QString headerTitle(const QString& rest) {
    QString title = rest;
    title.remove(titleSeparator);
    return title.trimmed();
}

void joinText(QString& text, const QString& more) {
    if (more.isEmpty())
        return;
    if (!text.isEmpty())
        text += u' ';
    text += more;
}

struct Block {
    QString id;
    QString keyText;
    QStringList lines;
    bool sawD = false;
    QString citation; // the rule its header line cites, or empty
};

// A line that can only continue the paragraph before it, such as the second
// line of a wrapped title: no header, question, answer or separator.
bool isContinuation(const QString& line) {
    return !subelementHeader.match(line).hasMatch() && !groupHeader.match(line).hasMatch() &&
           !idLed.match(line).hasMatch() && !answerLine.match(line).hasMatch() &&
           !separatorLine.match(line).hasMatch() && !endOfText.match(line).hasMatch();
}

// The index of the next line at or after from that is not empty, passing
// over at most maxContinued continuation lines; -1 when there is none
// before end.
constexpr int maxContinued = 3;
qsizetype nextItem(const QStringList& lines, qsizetype from, qsizetype end) {
    int continued = 0;
    for (qsizetype i = from; i < end; ++i) {
        if (lines[i].isEmpty())
            continue;
        if (!isContinuation(lines[i]))
            return i;
        if (++continued > maxContinued)
            return -1;
    }
    return -1;
}

// Where the body begins, among lines (in plain form) before end.
//
// A text that begins with a question header holds questions only (a
// question file of the hamexam layout): all of it is the body. Otherwise
// the body begins at the first sub-element header that is followed, in
// sequence, by the header of one of its groups and then by a question of
// that group (or its deleted-question line); blank lines and the wrapped
// lines of a title may stand between them. The errata quote sub-element
// headers with new counts, question headers with their keys, questions and
// answers, but never that sequence; the syllabus lists a sub-element's
// groups one after the other, with no question. A quotation of the errata
// follows its instruction, which ends in a colon ("... to read:", "Change
// SUBELEMENT G1 question count from 57 to 55:"): a header right after such
// a line is quoted, not the body's. Returns -1 when there is no body.
qsizetype bodyStart(const QStringList& lines, qsizetype end) {
    qsizetype previous = -1; // the last line that is not empty
    for (qsizetype i = 0; i < end; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        if (previous < 0 && questionHeader.match(line).hasMatch())
            return i;
        const bool quoted = previous >= 0 && lines[previous].endsWith(u':');
        previous = i;
        const auto sub = subelementHeader.match(line);
        if (!sub.hasMatch() || quoted)
            continue;
        const qsizetype g = nextItem(lines, i + 1, end);
        if (g < 0)
            continue;
        const auto group = groupHeader.match(lines[g]);
        if (!group.hasMatch() || group.captured(1).left(2) != sub.captured(1).toUpper())
            continue;
        const qsizetype q = nextItem(lines, g + 1, end);
        if (q < 0)
            continue;
        const auto question = questionHeader.match(lines[q]);
        const auto led = idLed.match(lines[q]);
        const bool deleted = led.hasMatch() && deletedNotice.match(led.captured(2)).hasMatch();
        if ((question.hasMatch() && question.captured(1).left(3) == group.captured(1)) ||
            (deleted && led.captured(1).left(3) == group.captured(1)))
            return i;
    }
    return -1;
}

// The edition of a pool as its document gives it in its title lines: a
// span of years before the pool's name ("2026-2030 Technician Class") or
// between two dates ("Effective 7/01/2026 - 6/30/2030", "July 1, 2026 - June
// 30, 2030"). The later year follows the first by one to ten years. The
// lines before the body are read from the body's start backwards, so the
// body's own title wins over those of the errata; empty when none names an
// edition.
const QString month = QStringLiteral(
    R"((?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|June?|July?|Aug(?:ust)?|)"
    R"(Sep(?:t(?:ember)?)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)\.?)");
const QString date =
    QStringLiteral(R"((?:\b\d{1,2}/\d{1,2}/|\b%1\s+\d{1,2},?\s+)(\d{4})\b)").arg(month);
const QRegularExpression dateRange(QStringLiteral(R"(%1\s*(?:-{1,2}|to|through)\s*%1)").arg(date),
                                   QRegularExpression::CaseInsensitiveOption);

QString editionOf(const QStringList& lines, qsizetype bodyBegins, const QString& poolName) {
    if (poolName.isEmpty())
        return QString();
    const QRegularExpression named(QStringLiteral(R"(\b(\d{4})\s*-{1,2}\s*(\d{4})\s+%1\b)")
                                       .arg(QRegularExpression::escape(poolName)),
                                   QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = bodyBegins - 1; i >= 0; --i) {
        for (const QRegularExpression* rule : {&named, &dateRange}) {
            const auto m = rule->match(lines[i]);
            if (!m.hasMatch())
                continue;
            const int first = m.captured(1).toInt();
            const int last = m.captured(2).toInt();
            if (first >= 1900 && last > first && last - first <= 10)
                return QStringLiteral("%1-%2").arg(first).arg(last);
        }
    }
    return QString();
}

// The errata of an edition as its title lines give it: titles that name
// the pool, its years (where the edition is known) and an errata ("2024-2028
// Extra Class Pool 4th Errata"), and the dates they were issued on ("Issued
// February 4, 2026", "... issued on March 7, 2022"). The latest date is the
// errata in force; its ordinal is that of the errata title nearest to it
// (at most three lines away). Without an errata title, none.
const QRegularExpression errataTitle(
    QStringLiteral(R"(\b(?:(\d{1,2})(st|nd|rd|th)|(first|second|third|fourth|fifth|sixth|)"
                   R"(seventh|eighth|ninth|tenth))?\s*errata\b)"),
    QRegularExpression::CaseInsensitiveOption);
// "Issued", "Revised" or "Updated", "on" or a colon optional, then a date:
// "2/4/2026", "February 4, 2026" or "4 February 2026".
const QRegularExpression issuedOn(
    QStringLiteral(R"(\b(?:issued|revised|updated)\s*(?::\s*|\s+on\s+|\s+)(?:(\d{1,2})/(\d{1,2})/)"
                   R"((\d{4})|(%1)\s+(\d{1,2}),?\s+(\d{4})|(\d{1,2})\s+(%1)\s+(\d{4}))\b)")
        .arg(month),
    QRegularExpression::CaseInsensitiveOption);

int monthNumber(const QString& name) {
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    return int(months.indexOf(name.left(3).toLower())) + 1;
}

QDate issueDate(const QRegularExpressionMatch& m) {
    if (!m.captured(3).isEmpty())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!m.captured(6).isEmpty())
        return QDate(m.captured(6).toInt(), monthNumber(m.captured(4)), m.captured(5).toInt());
    return QDate(m.captured(9).toInt(), monthNumber(m.captured(8)), m.captured(7).toInt());
}

QString errataOf(const QStringList& lines, qsizetype bodyBegins, const QString& poolName,
                 const QString& edition) {
    if (poolName.isEmpty())
        return QString();
    const QRegularExpression named(
        QStringLiteral(R"(\b%1\b)").arg(QRegularExpression::escape(poolName)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression years(QStringLiteral(R"(\b%1\s*-{1,2}\s*%2\b)")
                                       .arg(edition.section(u'-', 0, 0), edition.section(u'-', 1)));
    QList<qsizetype> titles;
    qsizetype issuedLine = -1;
    QDate latest;
    for (qsizetype i = 0; i < bodyBegins; ++i) {
        const QString& line = lines[i];
        if (errataTitle.match(line).hasMatch() && named.match(line).hasMatch() &&
            (edition.isEmpty() || years.match(line).hasMatch()))
            titles.append(i);
        const auto m = issuedOn.match(line);
        if (!m.hasMatch())
            continue;
        const QDate date = issueDate(m);
        if (date.isValid() && (!latest.isValid() || date > latest)) {
            latest = date;
            issuedLine = i;
        }
    }
    if (titles.isEmpty())
        return QString();
    QString ordinal;
    qsizetype nearest = 4;
    for (const qsizetype t : titles) {
        const qsizetype distance = std::abs(t - issuedLine);
        if (issuedLine >= 0 && distance < nearest) {
            nearest = distance;
            const auto m = errataTitle.match(lines[t]);
            ordinal = m.captured(1).isEmpty() ? m.captured(3).toLower()
                                              : m.captured(1) + m.captured(2).toLower();
        }
    }
    QString text =
        ordinal.isEmpty() ? QStringLiteral("errata") : ordinal + QStringLiteral(" errata");
    if (latest.isValid())
        text +=
            QStringLiteral(" of ") + QLocale::c().toString(latest, QStringLiteral("MMMM d, yyyy"));
    return text;
}

class Parser {
public:
    ParsedText result;

    void parse(const QStringList& raw) {
        QStringList lines;
        QStringList unmapped;
        lines.reserve(raw.size());
        unmapped.reserve(raw.size());
        qsizetype end = raw.size();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QString missing;
            lines.append(plainForm(raw[i], &missing));
            unmapped.append(missing);
            if (end == raw.size() && endOfText.match(lines.back()).hasMatch())
                end = i;
        }
        const qsizetype start = bodyStart(lines, end);
        if (start < 0) {
            // Without any question header the text holds no question at
            // all, which the caller reports as such.
            if (std::any_of(lines.begin(), lines.begin() + end, [](const QString& line) {
                    return questionHeader.match(line).hasMatch();
                }))
                result.refusals.append(
                    {QString(),
                     QStringLiteral("the body of the pool cannot be found: it begins with a "
                                    "sub-element header (\"SUBELEMENT T1 - ...\") followed by the "
                                    "header of one of its groups (\"T1A - ...\") and a question "
                                    "of that group (\"T1A01 (C)\"); the errata and the syllabus "
                                    "before it are never read as the pool")});
            return;
        }
        const auto sub = subelementHeader.match(lines[start]);
        const QChar letter = (sub.hasMatch() ? sub.captured(1) : lines[start]).at(0).toUpper();
        result.edition = editionOf(lines, start, poolName(letter));
        result.errata = errataOf(lines, start, poolName(letter), result.edition);
        for (qsizetype i = start; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.isEmpty())
                continue;
            if (i == end) {
                finish();
                result.endLine = int(i);
                return;
            }
            const QString concerns = classify(line);
            if (!unmapped[i].isEmpty() && !concerns.isEmpty())
                result.warnings.append(
                    {concerns, QStringLiteral("the characters \"%1\" have no form in the pool's "
                                              "character set and are written as \"?\"")
                                   .arg(unmapped[i])});
        }
        finish();
    }

private:
    // Takes one line in; returns the id of what it belongs to, or an empty
    // string for a line that is passed over.
    QString classify(const QString& line) {
        if (separatorLine.match(line).hasMatch()) {
            finish();
            return QString();
        }
        if (const auto m = questionHeader.match(line); m.hasMatch()) {
            finish();
            begin(m.captured(1), m.captured(2), m.captured(3));
            return m.captured(1);
        }
        if (const auto m = subelementHeader.match(line); m.hasMatch()) {
            finish();
            setTitle(m.captured(1).toUpper(), m.captured(2));
            return m.captured(1).toUpper();
        }
        // Until its answer D a question takes every line.
        if (m_block && !m_block->sawD) {
            add(line);
            return m_block->id;
        }
        if (const auto m = idLed.match(line);
            m.hasMatch() && deletedNotice.match(m.captured(2)).hasMatch()) {
            finish();
            if (!result.deleted.contains(m.captured(1)))
                result.deleted.append(m.captured(1));
            return QString();
        }
        if (const auto m = groupHeader.match(line); m.hasMatch()) {
            finish();
            setTitle(m.captured(1), m.captured(2));
            return m.captured(1);
        }
        if (m_block) {
            add(line);
            return m_block->id;
        }
        // In the body, a line led by a question id is a question whose
        // header cannot be read: refused rather than lost.
        if (const auto m = idLed.match(line); m.hasMatch()) {
            result.refusals.append(
                {m.captured(1), QStringLiteral("the line \"%1\" is no question header: a "
                                               "question begins with its id and its key in "
                                               "parentheses, \"%2 (A)\"")
                                    .arg(line, m.captured(1))});
            return m.captured(1);
        }
        return QString();
    }

    void begin(const QString& id, const QString& keyText, const QString& rest) {
        m_started.insert(id.left(2));
        m_started.insert(id.left(3));
        m_block = Block{id, keyText, {}, false, QString()};
        // The rule citation may stand after the key; text after it would be
        // the question's beginning.
        QString text = rest;
        if (const auto m = citation.match(text); m.hasMatch()) {
            m_block->citation = m.captured(1).simplified();
            text = m.captured(2);
        }
        if (!text.isEmpty())
            add(text);
    }

    void add(const QString& line) {
        m_block->lines.append(line);
        if (line.startsWith(QStringLiteral("D.")))
            m_block->sawD = true;
    }

    void setTitle(const QString& id, const QString& rest) {
        if (m_started.contains(id))
            return;
        const QString title = headerTitle(rest);
        if (!title.isEmpty())
            result.titles.insert(id, title);
    }

    void finish() {
        if (!m_block)
            return;
        const Block block = *m_block;
        m_block.reset();
        Question q;
        q.id = block.id;
        bool refused = false;
        auto refuse = [&](const QString& text) {
            result.refusals.append({block.id, text});
            refused = true;
        };
        static const QString letters = QStringLiteral("ABCD");
        const QString key = block.keyText.toUpper();
        if (key.size() == 1 && letters.contains(key[0]))
            q.key = int(letters.indexOf(key[0])) + 1;
        else
            refuse(
                QStringLiteral("the key is \"(%1)\"; it must be A, B, C or D").arg(block.keyText));
        int current = -1;
        for (const QString& line : block.lines) {
            const auto m = answerLine.match(line);
            if (m.hasMatch()) {
                const int letter = int(letters.indexOf(m.captured(1)));
                if (letter == current + 1) {
                    current = letter;
                    q.answers[current] = m.captured(2);
                    continue;
                }
                if (current >= 0) {
                    refuse(QStringLiteral("its answers do not run A, B, C, D: \"%1\" follows "
                                          "answer %2")
                               .arg(line)
                               .arg(letters[current]));
                    break;
                }
            }
            joinText(current < 0 ? q.text : q.answers[current], line);
        }
        if (q.text.isEmpty())
            refuse(QStringLiteral("the question has no text"));
        if (current < 3 && !refused)
            refuse(current < 0 ? QStringLiteral("the question has no answers; it needs four, "
                                                "\"A.\" to \"D.\"")
                               : QStringLiteral("the question has only %1 answers (A to %2); it "
                                                "needs four, \"A.\" to \"D.\"")
                                     .arg(current + 1)
                                     .arg(letters[current]));
        for (int k = 0; k <= current && !refused; ++k) {
            if (q.answers[k].isEmpty())
                refuse(QStringLiteral("answer %1 is empty").arg(letters[k]));
        }
        if (refused)
            return;
        result.questions.append(q);
        // The rule it cites is kept beside the pool, where it can stand
        // there: a line of its own, not too long.
        if (isCitation(block.citation))
            result.citations.insert(q.id, block.citation);
        else if (!block.citation.isEmpty())
            result.warnings.append(
                {q.id, QStringLiteral("the rule citation \"[%1]\" is longer than %2 characters; "
                                      "it is left out")
                           .arg(block.citation.left(40) + QStringLiteral("..."))
                           .arg(maxCitationLength)});
    }

    std::optional<Block> m_block;
    QSet<QString> m_started; // sub-elements and groups whose questions have begun
};

// The place of a question in the published order: sub-elements 1 to 9, then
// 0 (the safety sub-element comes last), groups A to Z, numbers.
QString sortKey(const QString& id) {
    QString key = id;
    if (key.size() > 1 && key[1] == u'0')
        key[1] = QChar(u'9' + 1);
    return key;
}

} // namespace

ParsedText parsePublishedText(const QStringList& lines) {
    Parser parser;
    parser.parse(lines);
    return parser.result;
}

bool beginsPublishedParagraph(const QString& line) {
    // Each kind begins with a tilde, an answer letter, "SUBELEMENT" or a
    // pool letter (or a character whose plain form may be one): other
    // lines need no closer look.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || (trimmed.front().unicode() < 0x80 &&
                              !QStringLiteral("~ABCDSsNTGE").contains(trimmed.front())))
        return false;
    const QString plain = plainForm(trimmed);
    for (const QRegularExpression* kind :
         {&idLed, &answerLine, &separatorLine, &subelementHeader, &groupHeader, &endOfText}) {
        if (kind->match(plain).hasMatch())
            return true;
    }
    return false;
}

AssembledPool assemblePool(const QList<Question>& questions, const QHash<QString, QString>& titles,
                           QuestionOrder order) {
    AssembledPool out;
    if (questions.isEmpty())
        return out;
    QList<Question> ordered = questions;
    if (order == QuestionOrder::ById)
        std::stable_sort(ordered.begin(), ordered.end(), [](const Question& a, const Question& b) {
            return sortKey(a.id) < sortKey(b.id);
        });
    Pool& pool = out.pool;
    pool.letter = ordered.first().id[0];
    QSet<QString> seen;
    for (const Question& q : ordered) {
        if (q.id[0] != pool.letter) {
            out.refusals.append({q.id, QStringLiteral("the question belongs to another pool: "
                                                      "the pool's ids begin with %1")
                                           .arg(pool.letter)});
            continue;
        }
        if (seen.contains(q.id)) {
            out.refusals.append({q.id, QStringLiteral("the question id comes twice")});
            continue;
        }
        seen.insert(q.id);
        const QString subId = q.id.left(2);
        const QString groupId = q.id.left(3);
        auto sub = std::find_if(pool.subelements.begin(), pool.subelements.end(),
                                [&](const Subelement& s) { return s.id == subId; });
        if (sub == pool.subelements.end()) {
            pool.subelements.append({subId, titles.value(subId, subId), {}});
            sub = pool.subelements.end() - 1;
        }
        auto group = std::find_if(sub->groups.begin(), sub->groups.end(),
                                  [&](const Group& g) { return g.id == groupId; });
        if (group == sub->groups.end()) {
            sub->groups.append({groupId, titles.value(groupId, groupId), {}});
            group = sub->groups.end() - 1;
        }
        group->questions.append(q);
    }
    return out;
}

} // namespace vel::importer
