// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/QuestionIdentity.h"

#include "format/Ansi.h"
#include "format/HexDigits.h"
#include "format/PoolCatalog.h"

#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <QSet>

namespace vel {

namespace {

// Appends the field with its runs of blanks and tabs made one blank and its
// ends trimmed.
void appendField(QByteArray& out, QByteArrayView bytes) {
    // Written in place: the field never grows.
    const qsizetype start = out.size();
    // Room is made for the whole input first and cut back at the end, since collapsing blanks can
    // only shorten it; what out already holds before start is left alone.
    out.resize(start + bytes.size());
    char* const field = out.data() + start;
    qsizetype length = 0;
    bool blank = false;
    for (const char c : bytes) {
        // Only the blank and the tab count as spacing; any other byte is content and so changes
        // the identity.
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        // A run of blanks is written only once a further byte follows it, so a run at the end
        // never appears, and the length test drops one at the start: "  a \t b " becomes "a b".
        if (blank && length > 0)
            field[length++] = ' ';
        blank = false;
        field[length++] = c;
    }
    out.truncate(start + length);
}

} // namespace

namespace {

// SHA-256 fetched once from OpenSSL's default provider, without reading
// OpenSSL's configuration file: SHA256() fetches it again for each digest,
// and the first one loads that file, which together took longer than the
// digests of a pool. Where it cannot be fetched, SHA256() is used.
const EVP_MD* sha256() {
    // Initialised on the first call and kept for the life of the process; a failed fetch is kept
    // too, as null, and is not tried again.
    static const EVP_MD* const md = [] {
        // Must come before the fetch, which would otherwise initialise the library itself and load
        // the configuration file.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        return EVP_MD_fetch(nullptr, "SHA256", nullptr);
    }();
    return md;
}

} // namespace

// The LF after each field keeps the borders in the hash: moving a word from the end of one answer
// to the start of the next gives another identity. Changing the order, the separators or the
// trimming would change every identity and cut questions off from journal lines already written.
QuestionIdentity questionIdentity(QByteArrayView text, const std::array<QByteArrayView, 4>& answers,
                                  QByteArrayView key) {
    // The six fields, each followed by one LF, hashed at once.
    QByteArray fields;
    // The 6 is for the six LFs; as appendField never needs more than its input's size, the buffer
    // is not reallocated.
    fields.reserve(text.size() + answers[0].size() + answers[1].size() + answers[2].size() +
                   answers[3].size() + key.size() + 6);
    appendField(fields, text);
    fields += '\n';
    for (const QByteArrayView& answer : answers) {
        appendField(fields, answer);
        fields += '\n';
    }
    appendField(fields, key);
    fields += '\n';
    // OpenSSL's SHA-256 uses the processor's SHA instructions where it has
    // them: several times faster than Qt's, and a pool holds some 1,500
    // questions.
    unsigned char digest[EVP_MAX_MD_SIZE];
    const EVP_MD* md = sha256();
    // The one-step call also covers a digest that fails after a successful fetch; both ways fill
    // the same first 32 bytes of digest.
    if (!md ||
        EVP_Digest(fields.constData(), size_t(fields.size()), digest, nullptr, md, nullptr) != 1)
        SHA256(reinterpret_cast<const unsigned char*>(fields.constData()), size_t(fields.size()),
               digest);
    // The first byte ends up highest, so a digest beginning 01 23 45 gives a number whose
    // hexadecimal text also begins 012345.
    QuestionIdentity value = 0;
    for (int k = 0; k < 8; ++k)
        value = (value << 8) | digest[k];
    return value;
}

QuestionIdentity questionIdentity(const QString& text, const std::array<QString, 4>& answers,
                                  int key) {
    // The converted bytes need names of their own: the views passed on below point into them and
    // must not outlive them.
    const QByteArray t = toAnsi(text);
    const std::array<QByteArray, 4> a{toAnsi(answers[0]), toAnsi(answers[1]), toAnsi(answers[2]),
                                      toAnsi(answers[3])};
    const QByteArray k = QByteArray::number(key);
    return questionIdentity(t, {a[0], a[1], a[2], a[3]}, k);
}

QString identityText(QuestionIdentity identity) {
    // Padded with zeros to 16 digits, as parseIdentity takes no other length: 0x1f becomes
    // "000000000000001f".
    return QStringLiteral("%1").arg(identity, 16, 16, QLatin1Char('0'));
}

std::optional<QuestionIdentity> parseIdentity(QByteArrayView hex) {
    // This check comes first because the two reads below take 16 bytes from hex.data() without
    // looking at the size.
    if (hex.size() != 16)
        return std::nullopt;
    // A journal holds one identity a line: eight digits at a time, not a
    // test per digit.
    quint32 high = 0;
    quint32 low = 0;
    if (!hexDigits::eight(hex.data(), high) || !hexDigits::eight(hex.data() + 8, low))
        return std::nullopt;
    // Widened before the shift: shifting a 32-bit value by 32 is undefined.
    return (QuestionIdentity(high) << 32) | low;
}

bool isPublishedId(QStringView text) {
    if (text.size() != 5)
        return false;
    // Plain ASCII ranges, so letters and digits of other scripts are refused, as are lower-case
    // letters.
    auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return upper(text[0]) && digit(text[1]) && upper(text[2]) && digit(text[3]) && digit(text[4]);
}

QString countedId(QChar titleLetter, const QString& groupDesignator, int placeInGroup) {
    return QString(titleLetter) + groupDesignator +
           QStringLiteral("%1").arg(placeInGroup, 2, 10, QLatin1Char('0'));
}

QString recordedIdsFileName(const QString& poolFileName) {
    return besidePoolFileName(poolFileName, QStringLiteral("IDS"));
}

QByteArray recordedIdsBytes(const QStringList& ids) {
    QByteArray out;
    for (const QString& id : ids)
        out += id.toLatin1() + '\n';
    return out;
}

std::optional<QStringList> parseRecordedIds(const QByteArray& bytes, int questionCount) {
    // With a final LF assured, indexOf below finds an end for each line.
    if (!bytes.endsWith('\n') && !bytes.isEmpty())
        return std::nullopt;
    QStringList ids;
    QSet<QString> seen;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const QString id = QString::fromLatin1(bytes.mid(start, end - start));
        // The size test stops at the first line too many, so a long file is not read through; too
        // few lines are caught after the loop.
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
    // Numbers count from 1 and the list from 0: question 3 takes recorded->at(2).
    if (recorded && number >= 1 && number <= recorded->size())
        return recorded->at(number - 1);
    return countedId(titleLetter, groupDesignator, placeInGroup);
}

namespace {

QByteArrayView after(QByteArrayView line, qsizetype prefix) {
    // A line no longer than its prefix gives an empty field, since sliced must not be asked to
    // start past the end.
    return line.size() > prefix ? line.sliced(prefix) : QByteArrayView();
}

} // namespace

QuestionIdentity questionIdentity(const StringList& lines, const Question& question,
                                  QChar titleLetter) {
    const int line = question.line;
    // The question takes lines line to line + 5, so with 10 lines the last valid start is 4.
    if (line < 0 || line + 5 >= lines.count())
        return 0;
    const bool extra = titleLetter == u'E';
    // In the file the key line comes second, before the answers, but it is hashed last.
    return questionIdentity(after(lines.view(line), extra ? 0 : 3),
                            {after(lines.view(line + 2), 2), after(lines.view(line + 3), 2),
                             after(lines.view(line + 4), 2), after(lines.view(line + 5), 2)},
                            lines.view(line + 1));
}

QList<QuestionIdentity> questionIdentities(const Pool& pool, const StringList& lines) {
    QList<QuestionIdentity> out;
    out.reserve(pool.questionCount());
    for (const Subelement& sub : pool.subelements)
        for (const Group& group : sub.groups)
            for (const Question& q : group.questions)
                out.append(questionIdentity(lines, q, pool.letter));
    // A question with incomplete lines still adds its 0, so that positions in the list stay in
    // step with the pool's questions.
    return out;
}

QString groupDesignator(const Group& group, const StringList& lines) {
    // Drops the title letter: "T1A" gives "1A", and an id of one character or none leads to the
    // header line.
    QString designator = group.id.mid(1);
    if (designator.isEmpty() && group.line >= 0 && group.line < lines.count()) {
        const QByteArrayView header = lines.view(group.line);
        // A header of seven characters yields just one; a shorter one leaves the designator empty.
        if (header.size() > 6)
            designator =
                fromAnsi(header.sliced(6, std::min<qsizetype>(2, header.size() - 6))).trimmed();
    }
    return designator;
}

} // namespace vel
