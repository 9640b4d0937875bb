// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ExplanationCheck.h"

#include <cmath>
#include <optional>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vel::test {
namespace {

// Digits and blanks as the writers' checker took them: any decimal digit,
// any blank.
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

// With this option \d, \s, \w and \b go by Unicode, so a no-break space counts as a blank.
QRegularExpression pattern(const QString& text) {
    return QRegularExpression(text, unicode);
}

// ---- the arithmetic before "=" ----

bool isDigit(QChar c) {
    // Any decimal digit counts here, while Arithmetic reads ASCII ones alone. A run with other
    // digits is therefore found and then reported as unreadable instead of being passed over.
    return c.isDigit();
}

// Gives 0 where no digit stands at from, and also when from is at or past the end, so callers need
// no check of their own.
qsizetype digitRun(QStringView s, qsizetype from) {
    qsizetype k = from;
    while (k < s.size() && isDigit(s[k]))
        ++k;
    return k - from;
}

// Where the tokens of a run of arithmetic that can begin at i end: a
// number, "log10", "sqrt", √, π, an operator or parenthesis, a blank. A
// number's digits can end anywhere, as any of them may end one token and
// begin the next.
QList<qsizetype> tokenEnds(QStringView s, qsizetype i) {
    // For "12.5e3" from its start, the ends are 1 and 2 for the whole digits, 4 after the fraction
    // and 6 after the exponent. An empty list means that no token can begin here. Their order does
    // not matter, as the caller asks only whether one of them leads on.
    QList<qsizetype> ends;
    const QChar c = s[i];
    // Adds ends only if a digit follows the e and its sign, so the e of an ordinary word does not
    // become part of a number.
    auto exponent = [&](qsizetype p) {
        if (p >= s.size() || (s[p] != u'e' && s[p] != u'E'))
            return;
        qsizetype r = p + 1;
        if (r < s.size() && (s[r] == u'+' || s[r] == u'-'))
            ++r;
        for (qsizetype k = 1; k <= digitRun(s, r); ++k)
            ends.append(r + k);
    };
    // Returns the count of digits after the point, so that the caller knows where an exponent
    // could follow. Zero means that the point is no part of the number, as with a full stop.
    auto fraction = [&](qsizetype dot) {
        const qsizetype digits = dot + 1 < s.size() ? digitRun(s, dot + 1) : 0;
        for (qsizetype k = 1; k <= digits; ++k)
            ends.append(dot + 1 + k);
        return digits;
    };
    if (isDigit(c)) {
        const qsizetype whole = digitRun(s, i);
        for (qsizetype k = 1; k <= whole; ++k)
            ends.append(i + k);
        const qsizetype q = i + whole;
        if (q < s.size() && s[q] == u'.') {
            // An exponent after a fraction is looked for behind all its digits; the call below
            // covers one directly after the whole digits, as in "2e3".
            if (const qsizetype digits = fraction(q); digits > 0)
                exponent(q + 1 + digits);
        }
        exponent(q);
    } else if (c == u'.') {
        // A point with no digit after it gives no end, so a full stop breaks the run: in "It is 5.
        // 3 * 4" the run starts after the stop.
        fraction(i);
    } else if (s.sliced(i).startsWith(u"log10")) {
        ends.append(i + 5);
    } else if (s.sliced(i).startsWith(u"sqrt")) {
        ends.append(i + 4);
    } else if (c.isSpace() || QStringView(u"√π-+×*/÷^()−·").contains(c)) {
        // Each of these is a token by itself. Order and balance are not looked at here: the caller
        // trims stray signs and parentheses, and Arithmetic judges the rest.
        ends.append(i + 1);
    }
    return ends;
}

// The run of arithmetic that ends the text: its longest end made wholly of
// such tokens, or empty.
QString runBefore(QStringView left) {
    const qsizetype n = left.size();
    // ok[i] says that the text from i to its end splits wholly into tokens. The empty rest at n
    // does, and going from right to left means that each end a token can have is settled before it
    // is asked for.
    QList<bool> ok(n + 1, false);
    ok[n] = true;
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (const qsizetype end : tokenEnds(left, i)) {
            if (ok[end]) {
                ok[i] = true;
                break;
            }
        }
    }
    // The first good start gives the longest run. Places inside a word such as "log10" are not
    // good starts though its "l" is, so the scan comes from the left and does not stop at the
    // first gap seen from the right. For "about 6 * 7 " it gives " 6 * 7 ".
    for (qsizetype i = 0; i < n; ++i) {
        if (ok[i])
            return left.sliced(i).toString();
    }
    return QString();
}

// The arithmetic worked out with the rules of Python's expressions, into
// which the writers' checker turned it: × and · multiply, ÷ divides, ^ is
// a power, π is a number, √ and log10 are functions of what follows in
// parentheses. Anything else cannot be read.
class Arithmetic {
public:
    // Rewrites the signs in steps whose order matters: words and signs first become capitals, and
    // these then become the math names. So "√(16)" and "sqrt(16)" both end as "math.sqrt(16)", and
    // no replacement meets the outcome of an earlier one.
    explicit Arithmetic(const QString& expr) {
        QString e = expr;
        e.replace(u'×', u'*').replace(u'·', u'*').replace(u'÷', u'/').replace(u'−', u'-');
        e.replace(QStringLiteral("^"), QStringLiteral("**"));
        static const QRegularExpression sqrtWord = pattern(QStringLiteral("\\bsqrt\\b"));
        e.replace(sqrtWord, QStringLiteral("SQRT"));
        e.replace(QStringLiteral("√"), QStringLiteral("SQRT"));
        // The parentheses make "2π" into "2(math.pi)", which is refused as a value followed by "("
        // and not taken for a product.
        e.replace(QStringLiteral("π"), QStringLiteral("(PI)"));
        e.replace(QStringLiteral("log10"), QStringLiteral("LOG10"));
        e.replace(QStringLiteral("SQRT"), QStringLiteral("math.sqrt"));
        e.replace(QStringLiteral("PI"), QStringLiteral("math.pi"));
        e.replace(QStringLiteral("LOG10"), QStringLiteral("math.log10"));
        m_text = e;
    }

    // The value, or none with the reason in why().
    std::optional<double> value() {
        tokenize();
        if (!m_why.isEmpty())
            return std::nullopt;
        // The parser reads as far as it can. In "2 3" it stops after the 2, and the token left
        // over is the fault.
        const double v = sum();
        if (m_why.isEmpty() && m_at < m_tokens.size())
            fail(QStringLiteral("\"%1\" is not expected there").arg(m_tokens[m_at]));
        // Catches an overflow such as 10 ** 400, and the NaN that a negative number to a
        // fractional power gives.
        if (m_why.isEmpty() && !std::isfinite(v))
            fail(QStringLiteral("it has no finite real value"));
        return m_why.isEmpty() ? std::optional<double>(v) : std::nullopt;
    }
    QString why() const { return m_why; }

private:
    void fail(const QString& why) {
        // The first reason is kept, as later ones only follow from it. A reason set also ends the
        // loops of the parser.
        if (m_why.isEmpty())
            m_why = why;
    }

    static bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static bool nameChar(QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || asciiDigit(c);
    }

    // Python's tokens: numbers, dotted names, ** // * / + - ( ).
    void tokenize() {
        // Works on the rewritten text, so a message can show "math.sqrt" where the writer had √.
        const QString& s = m_text;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            // Other blanks, such as a no-break space, do get into a run but cannot be read here.
            if (c == u' ' || c == u'\t' || c == u'\f') {
                ++i;
                continue;
            }
            const qsizetype start = i;
            // A point begins a number only with a digit behind it. The number ends at its longest
            // reach, unlike in tokenEnds, where it may end at any digit.
            if (asciiDigit(c) || (c == u'.' && i + 1 < s.size() && asciiDigit(s[i + 1]))) {
                bool integer = true;
                while (i < s.size() && asciiDigit(s[i]))
                    ++i;
                if (i < s.size() && s[i] == u'.') {
                    integer = false;
                    ++i;
                    while (i < s.size() && asciiDigit(s[i]))
                        ++i;
                }
                // The e is taken only with digits after it. In "2e" it stays behind and is then
                // reported as a name the number runs into.
                if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
                    qsizetype r = i + 1;
                    if (r < s.size() && (s[r] == u'+' || s[r] == u'-'))
                        ++r;
                    if (r < s.size() && asciiDigit(s[r])) {
                        integer = false;
                        i = r;
                        while (i < s.size() && asciiDigit(s[i]))
                            ++i;
                    }
                }
                const QString number = s.mid(start, i - start);
                // "012" is no number in Python; "0", "00" and "012.5" are.
                if (integer && number.size() > 1 && number[0] == u'0' &&
                    number.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                    return fail(QStringLiteral("leading zeros in %1").arg(number));
                // This also refuses "2√(9)", which has become "2math.sqrt(9)": a product has to be
                // written with its sign.
                if (i < s.size() && nameChar(s[i]))
                    return fail(
                        QStringLiteral("a number runs into a name at \"%1\"").arg(s.mid(start)));
                m_tokens.append(number);
                continue;
            }
            if (nameChar(c)) {
                // Digits and points belong to a name, so "math.log10" is one token, and "√16"
                // becomes the unknown name "math.sqrt16".
                while (i < s.size() && (nameChar(s[i]) || s[i] == u'.'))
                    ++i;
                m_tokens.append(s.mid(start, i - start));
                continue;
            }
            // The double signs come before the single ones; otherwise "2**3" would be read as two
            // multiplications with nothing between them.
            if (s.mid(i, 2) == u"**" || s.mid(i, 2) == u"//") {
                m_tokens.append(s.mid(i, 2));
                i += 2;
                continue;
            }
            if (QStringView(u"*/+-()").contains(c)) {
                m_tokens.append(QString(c));
                ++i;
                continue;
            }
            return fail(QStringLiteral("\"%1\" cannot be read").arg(c));
        }
    }

    // Gives an empty string at the end, which no token equals, so take() fails there without a
    // check of its own.
    QString peek() const { return m_at < m_tokens.size() ? m_tokens[m_at] : QString(); }
    bool take(const QString& token) {
        if (peek() != token)
            return false;
        ++m_at;
        return true;
    }

    double sum() {
        // Terms are joined from the left: 10 - 4 - 3 is 3, not 9.
        double v = product();
        while (m_why.isEmpty()) {
            if (take(QStringLiteral("+")))
                v += product();
            else if (take(QStringLiteral("-")))
                v -= product();
            else
                break;
        }
        return v;
    }

    double product() {
        // Also from the left: 100 / 10 * 2 is 20.
        double v = factor();
        while (m_why.isEmpty()) {
            const QString op = peek();
            if (op != u"*" && op != u"/" && op != u"//")
                break;
            ++m_at;
            const double w = factor();
            if (op == u"*") {
                v *= w;
                continue;
            }
            // A factor that failed comes back as 0 and ends up here as well; its own reason
            // stands, as fail() keeps the first.
            if (w == 0) {
                fail(QStringLiteral("division by zero"));
                break;
            }
            // Whole division rounds down, not toward zero: -7 // 2 is -4.
            v = op == u"/" ? v / w : std::floor(v / w);
        }
        return v;
    }

    // Signs bind less tightly than a power: -2 ** 2 is -4, 2 ** -1 is 0.5.
    double factor() {
        if (take(QStringLiteral("+")))
            return factor();
        if (take(QStringLiteral("-")))
            return -factor();
        const double base = primary();
        if (m_why.isEmpty() && take(QStringLiteral("**"))) {
            // The exponent is read by factor() again, which allows a sign in it and makes powers
            // group from the right: 2 ** 3 ** 2 is 2 ** 9, or 512.
            const double exponent = factor();
            if (base == 0 && exponent < 0)
                fail(QStringLiteral("zero to a negative power"));
            return std::pow(base, exponent);
        }
        return base;
    }

    double primary() {
        const QString token = peek();
        if (!m_why.isEmpty())
            return 0;
        // fail() returns nothing, so the comma gives the 0 that this and the later returns need.
        // The 0 is not used as a value, since a reason is now set.
        if (token.isEmpty())
            return fail(QStringLiteral("it ends too early")), 0;
        ++m_at;
        if (token == u"(") {
            const double v = sum();
            if (!take(QStringLiteral(")")))
                fail(QStringLiteral("a parenthesis is not closed"));
            return after(v);
        }
        if (asciiDigit(token[0]) || token[0] == u'.')
            return after(token.toDouble());
        if (token == u"math.pi")
            return after(M_PI);
        if (token == u"math.sqrt" || token == u"math.log10") {
            // "√ 16" with a blank is refused here, as a function needs its parenthesis.
            if (!take(QStringLiteral("(")))
                return fail(QStringLiteral("%1 is not called").arg(token)), 0;
            const double x = sum();
            if (!take(QStringLiteral(")")))
                return fail(QStringLiteral("a parenthesis is not closed")), 0;
            // Zero has a square root but no logarithm, hence the two limits.
            if (token == u"math.sqrt" ? x < 0 : x <= 0)
                return fail(QStringLiteral("%1 of %2 has no value").arg(token).arg(x)), 0;
            return after(token == u"math.sqrt" ? std::sqrt(x) : std::log10(x));
        }
        return fail(QStringLiteral("\"%1\" cannot be read").arg(token)), 0;
    }

    // A value is not called: "2(3)" and "π(2)" cannot be read.
    double after(double v) {
        // Called on each value read, also on a closed parenthesis, so "(2)(3)" is refused too.
        if (peek() == u"(")
            fail(QStringLiteral("a value is followed by \"(\""));
        return v;
    }

    QString m_text;
    QStringList m_tokens;
    // The index of the next token to read. It moves forward only, as the grammar is settled by
    // looking one token ahead.
    qsizetype m_at = 0;
    // Empty as long as nothing has failed; the methods above use it as their sign to go on.
    QString m_why;
};

// ---- the keyed answer ----

const QSet<QString>& stopWords() {
    // Filled once, on first use. The words are in lower case to match what wordsOf() returns.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        const QString list = QStringLiteral(
            "that this these those with from into onto than then them they their there where "
            "which what when whom whose will would shall should could might must have has had "
            "been being were does done your yours about above below over under only also more "
            "most less least such some each every other another same very just used using uses "
            "make makes made upon like between through while because before after during "
            "within without amateur");
        for (const QString& w : list.split(u' '))
            set.insert(w);
        return set;
    }();
    return words;
}

QStringList wordsOf(const QString& text) {
    // Used without the Unicode option and on lowered text, so words are made of ASCII letters and
    // digits. A point or apostrophe inside joins its parts: "don't" and "97.3" are one word each.
    static const QRegularExpression word(QStringLiteral("[a-z0-9]+(?:[.'][a-z0-9]+)*"));
    QStringList words;
    for (const auto& m : word.globalMatch(text.toLower()))
        words.append(m.captured());
    return words;
}

QStringList numbersOf(const QString& text) {
    // The sign is left out and the digits stay text, so "7" and "7.0" are different numbers to
    // keyFaults().
    static const QRegularExpression number = pattern(QStringLiteral("\\d+(?:\\.\\d+)?"));
    QStringList numbers;
    for (const auto& m : number.globalMatch(text))
        numbers.append(m.captured());
    return numbers;
}

} // namespace

QList<CheckedQuestion> checkedQuestions(const StudyPool& pool) {
    QList<CheckedQuestion> out;
    // The key counts the answers from 1, so it must be at least 1 and no more than their number.
    for (const StudyQuestion& q : pool.questions)
        out.append({q.id, q.identity, q.answers[size_t(q.key - 1)]});
    return out;
}

QStringList sentencesOf(const QString& text) {
    // Blanks part two sentences only between a closing mark and a capital, "*", a quote or "(". So
    // "approx. 5 ohms" stays whole, and a sentence that begins with a digit is counted with the
    // one before. Empty text has no sentences.
    static const QRegularExpression boundary =
        pattern(QStringLiteral("(?<=[.!?])\\s+(?=[A-Z*\"(])"));
    return text.trimmed().split(boundary, Qt::SkipEmptyParts);
}

// Goes through each "=" or "≈" with a number right behind it, works out the arithmetic that leads
// up to it and compares the two. Arithmetic that cannot be read is a fault as well, so that
// nothing passes unread.
QStringList arithmeticFaults(const QString& text) {
    static const QRegularExpression equals(QStringLiteral("[=≈]"));
    static const QRegularExpression right =
        pattern(QStringLiteral("^\\s*(-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?)"));
    static const QRegularExpression digitOrPi = pattern(QStringLiteral("\\d|π"));
    static const QRegularExpression operation = pattern(QStringLiteral("[-+×*/÷^√−·]|log10|sqrt"));
    static const QRegularExpression unitAfterNumber =
        pattern(QStringLiteral("(?:\\d+(?:\\.\\d+)?|\\.\\d+)\\s*[A-Za-zΩµμ°%]+$"));
    QStringList faults;
    for (const auto& m : equals.globalMatch(text)) {
        const QRegularExpressionMatch result = right.match(text.mid(m.capturedEnd()));
        if (!result.hasMatch())
            continue;
        const QString written = result.captured(1);
        // Everything before this sign is kept, even an earlier "=". That sign is no token and so
        // ends the run: in "2 * 3 = 6 = 6" the second run is just "6".
        const QString left = text.left(m.capturedStart());
        QString expr = runBefore(left).trimmed();
        // An operator or closing parenthesis the run begins with belongs to
        // the words before; so does an opening parenthesis left unclosed.
        while (!expr.isEmpty() && QStringView(u")×*/÷^+−-·").contains(expr[0]))
            expr = expr.mid(1).trimmed();
        // Drops the text up to and including the first "(" until the counts agree: "(3 * 4 = 12)"
        // leaves "3 * 4" to be worked out.
        while (expr.count(u'(') > expr.count(u')') && expr.contains(u'('))
            expr = expr.mid(expr.indexOf(u'(') + 1).trimmed();
        if (expr.isEmpty() || !expr.contains(digitOrPi)) {
            // A formula or a definition ("R = 50 ohms"), but not a number
            // with its unit: "10 A = 138 W" is arithmetic that cannot be read.
            QString before = left;
            // The pattern is tied to the end of the text, so the blanks before the sign have to go
            // first.
            while (!before.isEmpty() && before.back().isSpace())
                before.chop(1);
            if (before.contains(unitAfterNumber))
                faults.append(QStringLiteral("units inside the arithmetic before \"=\" in: "
                                             "…%1= %2")
                                  .arg(before.right(30), written));
            continue;
        }
        // "= 5 = 5": a number said again.
        if (!expr.contains(operation))
            continue;
        Arithmetic arithmetic(expr);
        const std::optional<double> value = arithmetic.value();
        if (!value) {
            faults.append(QStringLiteral("cannot read the arithmetic \"%1\": %2")
                              .arg(expr, arithmetic.why()));
            continue;
        }
        // Take "300 / 7.1 = 42.3": the value is 42.2535, one decimal is shown and the tolerance is
        // 0.2115, so the difference of 0.0465 passes.
        const double shown = written.toDouble();
        // The places are counted before an exponent: "1.5e3" has one. There the relative part of
        // the tolerance decides, 7.5 against about 0.05.
        const QString digits = written.section(u'e', 0, 0).section(u'E', 0, 0);
        const qsizetype dot = digits.indexOf(u'.');
        const qsizetype places = dot < 0 ? 0 : digits.size() - dot - 1;
        // Half a unit of the last place shown, or half a percent if that is more. The factor
        // 1.0001 lets exact halves through: 0.5 * 0.25 = 0.13 is off by 0.005, which floating
        // point can put just above the limit.
        const double tolerance =
            std::max(0.5 * std::pow(10.0, -double(places)) * 1.0001, 0.005 * std::abs(shown));
        if (std::abs(*value - shown) > tolerance)
            faults.append(QStringLiteral("arithmetic \"%1 = %2\" is %3")
                              .arg(expr, written, QString::number(*value, 'g', 6)));
    }
    return faults;
}

// Three tests of whether the text explains the keyed answer: its numbers are named, at least half
// of its telling words appear, and no answer is referred to by letter.
QStringList keyFaults(const QString& keyAnswer, const QString& text) {
    static const QRegularExpression keyThousands = pattern(QStringLiteral("(\\d),(\\d{3})"));
    // The text may group thousands with a blank as well as a comma, so "1 500" meets a key of
    // "1,500" as 1500. The group must end after three digits.
    static const QRegularExpression textThousands =
        pattern(QStringLiteral("(\\d)[,\\x{202F}\\x{00A0} ](\\d{3})(?!\\d)"));
    // Capitals alone count as letters of answers, and nothing alphanumeric may follow: "choice
    // (C)" is found, "option Carrier" is not.
    static const QRegularExpression byLetter =
        pattern(QStringLiteral("\\b([Aa]nswer|[Cc]hoice|[Oo]ption|[Ll]etter)\\s*\\(?[A-D]\\)?"
                               "(?![A-Za-z0-9])|\\([A-D]\\)"));
    QStringList faults;
    const QSet<QString> named = [&] {
        const QStringList all =
            numbersOf(QString(text).replace(textThousands, QStringLiteral("\\1\\2")));
        return QSet<QString>(all.begin(), all.end());
    }();
    for (const QString& n :
         numbersOf(QString(keyAnswer).replace(keyThousands, QStringLiteral("\\1\\2")))) {
        if (!named.contains(n))
            faults.append(QStringLiteral("the keyed answer's value %1 is not named").arg(n));
    }
    QSet<QString> stems;
    // Six letters stand for a word, so that its other forms count: "modulation" and "modulated"
    // are both "modula".
    for (const QString& w : wordsOf(text))
        stems.insert(w.left(6));
    QStringList content;
    for (const QString& w : wordsOf(keyAnswer)) {
        // Short words, stop words and those that begin with a digit say little about the answer;
        // numbers were dealt with above.
        if (w.size() >= 4 && !stopWords().contains(w) && !(w[0] >= u'0' && w[0] <= u'9'))
            content.append(w);
    }
    // A key of numbers and short words, such as "3 kHz", has nothing to look for and passes this
    // test.
    if (!content.isEmpty()) {
        const qsizetype hit = std::count_if(content.begin(), content.end(), [&](const QString& w) {
            return stems.contains(w.left(6));
        });
        // Doubling avoids a fraction: of five words two are too few, as 4 < 5, while two of four
        // are enough. A word the key repeats counts each time.
        if (hit * 2 < content.size())
            faults.append(QStringLiteral("names too few of the keyed answer's words (%1 of %2: %3)")
                              .arg(hit)
                              .arg(content.size())
                              .arg(content.join(u' ')));
    }
    if (text.contains(byLetter))
        faults.append(QStringLiteral("refers to an answer by its letter"));
    return faults;
}

QStringList textFaults(const CheckedQuestion& question, const Explanation& record) {
    // Joined with a blank, so that the end of one paragraph and the start of the next part as
    // sentences do.
    const QString text = record.paragraphs.join(u' ');
    QStringList faults;
    const qsizetype sentences = sentencesOf(text).size();
    if (sentences < 2 || sentences > 6)
        faults.append(QStringLiteral("%1 sentences (2 to 6)").arg(sentences));
    faults += arithmeticFaults(text);
    faults += keyFaults(question.keyAnswer, text);
    return faults;
}

// An empty list means that the questions and records match one to one and no text has a fault.
// Faults are gathered, not stopped at, so one run shows them all.
QStringList setFaults(const QList<CheckedQuestion>& questions, const Explanations& set) {
    QStringList faults;
    for (const ExplanationProblem& p : set.problems)
        faults.append(QStringLiteral("line %1: %2").arg(p.line).arg(p.reason));
    // The count can be larger than the list of problems kept, and the rest is then told as a
    // number.
    if (set.problemCount > set.problems.size())
        faults.append(
            QStringLiteral("%1 more problems").arg(set.problemCount - set.problems.size()));
    // Maps each identity to the first question that has it. It finds doubles now and records
    // without a question at the end.
    QHash<QuestionIdentity, QString> asked;
    for (const CheckedQuestion& q : questions) {
        const QString name = q.id + u' ' + identityText(q.identity);
        // The second question of a pair is reported and left there; its shared record has been
        // checked with the first.
        if (asked.contains(q.identity)) {
            faults.append(QStringLiteral("%1: its identity is %2's too; one record cannot "
                                         "explain both")
                              .arg(name, asked[q.identity]));
            continue;
        }
        asked.insert(q.identity, q.id);
        const Explanation* record = set.find(q.identity);
        if (!record) {
            faults.append(QStringLiteral("%1: no record").arg(name));
            continue;
        }
        // A wrong id does not end the check, as the record was found by identity and its text
        // still belongs to the question.
        if (record->publishedId != q.id)
            faults.append(QStringLiteral("%1: the record on line %2 gives the id %3")
                              .arg(name)
                              .arg(record->line)
                              .arg(record->publishedId));
        for (const QString& f : textFaults(q, *record))
            faults.append(QStringLiteral("%1: %2").arg(q.id, f));
    }
    // Runs last, as the identities must all be in by then; earlier, a record whose question was
    // still to come would be reported.
    for (const Explanation& e : set.records) {
        if (!asked.contains(e.identity))
            faults.append(QStringLiteral("line %1: the record of %2 %3 matches no question")
                              .arg(e.line)
                              .arg(e.publishedId, identityText(e.identity)));
    }
    return faults;
}

} // namespace vel::test
