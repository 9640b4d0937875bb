#include "importer/PublishedText.h"

#include "importer/Charset.h"

#include <algorithm>
#include <optional>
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
const QRegularExpression citation(QStringLiteral(R"(^\[[^\]]*\]\s*(.*)$)"));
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
};

class Parser {
public:
    ParsedText result;

    void parse(const QStringList& raw) {
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QString unmapped;
            const QString line = plainForm(raw[i], &unmapped);
            if (line.isEmpty())
                continue;
            if (endOfText.match(line).hasMatch()) {
                finish();
                result.endLine = int(i);
                return;
            }
            const QString concerns = classify(line);
            if (!unmapped.isEmpty() && !concerns.isEmpty())
                result.warnings.append(
                    {concerns, QStringLiteral("the characters \"%1\" have no form in the pool's "
                                              "character set and are written as \"?\"")
                                   .arg(unmapped)});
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
            if (m_bodyStarted && !result.deleted.contains(m.captured(1)))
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
        // Past the first question, a line led by a question id is a question
        // whose header cannot be read: refused rather than lost.
        if (const auto m = idLed.match(line); m.hasMatch() && m_bodyStarted) {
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
        m_bodyStarted = true;
        m_started.insert(id.left(2));
        m_started.insert(id.left(3));
        m_block = Block{id, keyText, {}, false};
        // The rule citation may stand after the key; text after it would be
        // the question's beginning.
        QString text = rest;
        if (const auto m = citation.match(text); m.hasMatch())
            text = m.captured(1);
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
        if (!refused)
            result.questions.append(q);
    }

    std::optional<Block> m_block;
    bool m_bodyStarted = false;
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
