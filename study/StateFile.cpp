// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/StateFile.h"

#include "study/KeptFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <QtEndian>

namespace vel {
namespace {

// Writes a learner's state as bytes and reads it back, refusing whatever does not fit. stateDigest
// condenses the evidence behind a state into one digest, which stateFileBytes puts in the header
// and parseStateFile compares with the digest its caller expects. The numbers go out through
// Writer and come back through Reader in one fixed order with no tags, so the two functions must
// change together, and the byte sizes here with them. The reader checks outward in: the size, the
// closing check, the header lines, the exact length, then each figure.
constexpr qsizetype questionBytes = 14 * 8;
// Five integers and two doubles for each exam, in the order stateFileBytes writes them.
constexpr qsizetype examBytes = 7 * 8;
// The two difference figures, five bins of three numbers each, and the count of drill answers: 144
// bytes whatever the state holds.
constexpr qsizetype tailBytes = (2 + 5 * 3 + 1) * 8;
// The most exams a state file keeps.
constexpr int mostExams = 100000;

// Both ends count as within. NaN and the infinities are refused, which matters for doubles
// restored from raw bits.
bool within(double x, double low, double high) {
    return std::isfinite(x) && x >= low && x <= high;
}

} // namespace

// Feeds the bytes to the lanes as little-endian words, so the check is the same on every machine,
// then folds the two halves of the digest into one number. 20 bytes give two whole words and a
// tail of 4 bytes.
quint64 stateFileCheck(QByteArrayView bytes) {
    DigestLanes lanes;
    qsizetype at = 0;
    for (; at + 8 <= bytes.size(); at += 8)
        lanes.add(qFromLittleEndian<quint64>(bytes.data() + at));
    if (at < bytes.size()) {
        // The rest of the word stays zero, so the last bytes are padded and nothing is read past
        // the end.
        unsigned char tail[8] = {};
        std::memcpy(tail, bytes.data() + at, size_t(bytes.size() - at));
        lanes.add(qFromLittleEndian<quint64>(tail));
    }
    // The length goes in as well, because padding alone would give a byte and the same byte
    // followed by a zero the same word. The mask keeps it a non-negative int.
    const AnswersDigest d = lanes.finish(int(bytes.size() & 0x7fffffff));
    return d.high ^ d.low;
}

namespace {

// The numbers, written and read eight bytes at a time.
struct Writer {
    // The caller's own array: numbers land straight after the header text already in it.
    QByteArray& out;
    void integer(qint64 x) {
        char b[8];
        qToLittleEndian<qint64>(x, b);
        out.append(b, 8);
    }
    // Stores the bit pattern, not a decimal form, so no rounding can make the state read differ
    // from the state written.
    void real(double x) {
        quint64 bits;
        std::memcpy(&bits, &x, 8);
        integer(qint64(bits));
    }
};

// Reads in the order Writer wrote. A read past the end clears ok, returns 0 and leaves the place
// where it was, so a caller can read on and test ok once at the end.
struct Reader {
    QByteArrayView in;
    qsizetype at = 0;
    bool ok = true;
    qint64 integer() {
        if (at + 8 > in.size()) {
            ok = false;
            return 0;
        }
        const qint64 x = qFromLittleEndian<qint64>(in.data() + at);
        at += 8;
        return x;
    }
    double real() {
        const quint64 bits = quint64(integer());
        double x;
        std::memcpy(&x, &bits, 8);
        return x;
    }
};

} // namespace

// The 4096 bytes leave room for the header lines, the first-sight chance and the check line. For
// 480 questions the limit is 4096 + 53760 + 5600000 + 144 = 5658000 bytes.
qsizetype maxStateFileBytes(int questions) {
    return 4096 + qsizetype(std::clamp(questions, 0, mostStateQuestions)) * questionBytes +
           qsizetype(mostExams) * examBytes + tailBytes;
}

QString stateFileName(const QString& journalName) {
    return journalName + QStringLiteral(".state");
}

AnswersDigest stateDigest(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const fsrs::Weights& weights) {
    return stateDigest(questions, groups, entries, review, day, weights,
                       answersDigest(entries, day));
}

AnswersDigest stateDigest(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const fsrs::Weights& weights,
                          const AnswersDigest& before) {
    DigestLanes lanes;
    lanes.add(quint64(stateFileVersion));
    lanes.add(quint64(day.isValid() ? day.toJulianDay() : 0));
    // The answers before the day by their digest, then the day's own.
    lanes.add(before.high);
    lanes.add(before.low);
    lanes.add(quint64(before.answers));
    // The lines of the day itself are added one by one, since the digest before the day leaves
    // them out. Without a valid day the loop is skipped and only that digest and the count stand
    // for the answers.
    const qsizetype counted = linesUpTo(entries, day);
    if (day.isValid())
        for (qsizetype k = 0; k < counted; ++k)
            if (entries[k].day >= day)
                lanes.add(entries[k]);
    lanes.add(quint64(counted));
    lanes.add(quint64(review.day.isValid() ? review.day.toJulianDay() : 0));
    // Each list is preceded by its length, so an item cannot pass from the end of one list to the
    // start of the next unnoticed.
    lanes.add(quint64(review.statuses.size()));
    for (char c : review.statuses)
        lanes.add(quint64(static_cast<unsigned char>(c)));
    lanes.add(quint64(questions.size()));
    for (const QuestionIdentity id : questions)
        lanes.add(id);
    lanes.add(quint64(groups.size()));
    // Both ends share one word: a span from 3 to 10 gives 3 in the upper half and 10 in the lower.
    // The cast to quint32 keeps the end from spilling into the upper half.
    for (const QuestionSpan& g : groups)
        lanes.add(quint64(quint32(g.first)) << 32 | quint32(g.end));
    // By their bits, so a change in the last digit of a weight already makes a kept state stale.
    for (const double w : weights) {
        quint64 bits;
        std::memcpy(&bits, &w, 8);
        lanes.add(bits);
    }
    return lanes.finish(int(counted));
}

QByteArray stateFileBytes(const LearnerState& state, const AnswersDigest& digest) {
    QByteArray out;
    out += "velmora-state " + QByteArray::number(stateFileVersion) + '\n';
    out += "of " + hex64(digest.high) + hex64(digest.low) + '\n';
    out += "counts " + QByteArray::number(state.memories.size()) + ' ' +
           QByteArray::number(state.check.exams.size()) + ' ' +
           QByteArray::number(state.model.firstAnswers) + '\n';
    Writer w{out};
    w.real(state.model.firstSight);
    for (const QuestionMemory& m : state.memories) {
        const QuestionMemory::Saved s = m.saved();
        for (const qint64 x : {s.reviews, s.last, s.dayStartLast, s.flags})
            w.integer(x);
        for (const double x : s.memory)
            w.real(x);
        for (const double x : s.dayStart)
            w.real(x);
    }
    for (const ExamCheck& x : state.check.exams) {
        for (const qint64 n : {qint64(x.number), x.day.toJulianDay(), qint64(x.score),
                               qint64(x.questions), qint64(x.passed)})
            w.integer(n);
        w.real(x.expected);
        w.real(x.chance);
    }
    w.real(state.check.meanDifference);
    w.real(state.check.differenceError);
    // Five bins are written even when the state has fewer, with default ones in the gaps, because
    // the reader counts on a tail of fixed size. The bin edges are not stored; the reader takes
    // them from ReplayCheck::edges.
    for (int b = 0; b < 5; ++b) {
        const CalibrationBin bin =
            b < state.check.bins.size() ? state.check.bins[b] : CalibrationBin{};
        w.integer(bin.answers);
        w.real(bin.predicted);
        w.real(bin.observed);
    }
    w.integer(state.check.drillAnswers);
    // The check is worked out before anything is appended, so it covers the header and the numbers
    // but not the line feed that parts them from the check line.
    out += "\ncheck " + hex64(stateFileCheck(out)) + '\n';
    return out;
}

std::optional<LearnerState> parseStateFile(QByteArrayView bytes, const AnswersDigest& digest,
                                           const fsrs::Weights& weights, int questions,
                                           const QList<QuestionSpan>& groups, QString* why) {
    auto refuse = [why](const char* reason) -> std::optional<LearnerState> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.size() > maxStateFileBytes(questions))
        return refuse("it is larger than any state file");
    // The check first: a file damaged anywhere is refused by it alone.
    constexpr qsizetype checkLine = 6 + 16 + 1; // "check " + 16 digits + LF
    // The length is tested first, so the index below cannot be negative. In a file of 1000 bytes
    // the check line starts at 977 and the line feed before it is at 976.
    if (bytes.size() < checkLine + 1 || bytes.back() != '\n' ||
        bytes[bytes.size() - checkLine - 1] != '\n')
        return refuse("it does not end with its check");
    const QByteArrayView body = bytes.first(bytes.size() - checkLine - 1);
    const QByteArrayView last = bytes.sliced(bytes.size() - checkLine).chopped(1);
    if (!last.startsWith("check ") || hexNumber(last.sliced(6)) != stateFileCheck(body))
        return refuse("its check does not match its contents");
    // Three lines, then the numbers.
    qsizetype at = 0;
    QList<QByteArrayView> lines;
    // Only the first three line feeds are looked for, since the binary numbers may contain that
    // byte too. Afterwards at stands on the first number.
    for (int k = 0; k < 3; ++k) {
        const qsizetype end = body.indexOf('\n', at);
        if (end < 0 || end - at > 200)
            return refuse("it does not have the lines of a state file");
        lines.append(body.sliced(at, end - at));
        at = end + 1;
    }
    if (lines[0] != QByteArray("velmora-state ") + QByteArray::number(stateFileVersion)) {
        if (!lines[0].startsWith("velmora-state "))
            return refuse("it is no state file");
        return refuse("it is of another version");
    }
    // Three characters of prefix, then 16 digits of the high half from 3 and 16 of the low half
    // from 19.
    if (lines[1].size() != 3 + 32 || !lines[1].startsWith("of "))
        return refuse("it does not name what it is of");
    const auto high = hexNumber(lines[1].sliced(3, 16)), low = hexNumber(lines[1].sliced(19, 16));
    if (!high || !low)
        return refuse("it does not name what it is of");
    if (*high != digest.high || *low != digest.low)
        return refuse(otherAnswers);
    const QList<QByteArray> counts = lines[2].startsWith("counts ")
                                         ? lines[2].sliced(7).toByteArray().split(' ')
                                         : QList<QByteArray>{};
    if (counts.size() != 3)
        return refuse("its counts are not of their form");
    const auto n = wholeNumber(counts[0]), exams = wholeNumber(counts[1]),
               firsts = wholeNumber(counts[2]);
    if (!n || !exams || !firsts || *n != questions || *n > mostStateQuestions || *exams > mostExams)
        return refuse("its counts do not fit the pool");
    Reader r{body.sliced(at)};
    // The length must match exactly: counts of 480 questions and 52 exams need 8 + 53760 + 2912 +
    // 144 = 56824 bytes. From here on the reads below cannot run out.
    if (r.in.size() !=
        8 + qsizetype(*n) * questionBytes + qsizetype(*exams) * examBytes + tailBytes)
        return refuse("it does not hold the numbers its counts say");

    LearnerState out;
    // The file keeps how many first answers there were but not how many were right, so the chance
    // worked out here is only a placeholder until the kept one replaces it.
    out.model = learnerModel(weights, {0, *firsts});
    const double firstSight = r.real();
    if (!within(firstSight, 0.0, 1.0))
        return refuse("its first-sight chance is out of bounds");
    out.model.firstSight = firstSight;
    out.memories.reserve(*n);
    for (int q = 0; q < *n; ++q) {
        QuestionMemory::Saved s;
        s.reviews = r.integer();
        s.last = r.integer();
        s.dayStartLast = r.integer();
        s.flags = r.integer();
        for (double& x : s.memory)
            x = r.real();
        for (double& x : s.dayStart)
            x = r.real();
        // One memory that cannot be restored refuses the whole file, as a state with a gap would
        // no longer match the pool's question places.
        const std::optional<QuestionMemory> m = QuestionMemory::restored(s);
        if (!m)
            return refuse("a question's memory is out of bounds");
        out.memories.append(*m);
    }
    const int mark = passMark(int(groups.size()));
    for (int k = 0; k < *exams; ++k) {
        ExamCheck x;
        const qint64 number = r.integer(), day = r.integer(), score = r.integer(),
                     answered = r.integer(), passed = r.integer();
        x.expected = r.real();
        x.chance = r.real();
        // Judged as 64-bit numbers before they are narrowed to int or made a date. The passed flag
        // must agree with the score: at a mark of 26, a score of 26 needs 1 and 25 needs 0.
        if (number < 1 || number > std::numeric_limits<int>::max() ||
            day < QDate(1900, 1, 1).toJulianDay() || day > QDate(9999, 12, 31).toJulianDay() ||
            score < 0 || answered < score || answered > std::numeric_limits<int>::max() ||
            passed != (score >= mark ? 1 : 0) || !within(x.expected, 0.0, groups.size()) ||
            !within(x.chance, 0.0, 1.0))
            return refuse("an exam's figures are out of bounds");
        x.number = int(number);
        x.day = QDate::fromJulianDay(day);
        x.score = int(score);
        x.questions = int(answered);
        x.passed = passed == 1;
        out.check.exams.append(x);
    }
    out.check.meanDifference = r.real();
    out.check.differenceError = r.real();
    if (!std::isfinite(out.check.meanDifference) || !within(out.check.differenceError, 0, 1e9))
        return refuse("the exams' difference is out of bounds");
    qint64 drill = 0;
    for (size_t b = 0; b < 5; ++b) {
        CalibrationBin bin{ReplayCheck::edges[b], ReplayCheck::edges[b + 1], 0, 0, 0};
        const qint64 answers = r.integer();
        bin.predicted = r.real();
        bin.observed = r.real();
        // An empty bin must have a mean chance of exactly 0, which may lie outside its edges; a
        // filled one must have its mean between them.
        if (answers < 0 || answers > std::numeric_limits<int>::max() ||
            !within(bin.observed, 0.0, 1.0) ||
            !(answers == 0 ? bin.predicted == 0 : within(bin.predicted, bin.low, bin.high)))
            return refuse("a bin of the drill answers is out of bounds");
        bin.answers = int(answers);
        drill += answers;
        out.check.bins.append(bin);
    }
    // The total is read before ok is tested, so that last read is covered too. The sum is kept in
    // 64 bits, where five int counts cannot overflow.
    if (r.integer() != drill || !r.ok || drill > std::numeric_limits<int>::max())
        return refuse("the drill answers do not add up");
    out.check.drillAnswers = int(drill);
    return out;
}

} // namespace vel
