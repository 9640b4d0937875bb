// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the practice sessions' tests and the window's share: a small pool,
// and a study that keeps the lines it is asked to record and can be made to
// fail one of them.

#include "session/Study.h"

#include <functional>
#include <QStringList>

namespace vel::practice::test {

// Two sub-elements; groups 1A (questions 0-2), 1B (3-4) and 2A (5-7). The
// keys run 1, 2, 3, 4, 1, ...; question 4 names Figure N-1. Question 6 has
// long texts, to see them wrap.
inline StudyPool smallPool() {
    StudyPool d;
    d.letter = QLatin1Char('N');
    d.name = QStringLiteral("Novice"); // as loadStudyPool names it
    d.letters = QStringLiteral("Nov");
    d.subelements = {
        {QStringLiteral("N1"), QStringLiteral("Operating practice:  signals and safety"), {0, 5}},
        {QStringLiteral("N2"), QStringLiteral("Radio waves:  antennas and feed lines"), {5, 8}}};
    d.groups = {{QStringLiteral("N1A"),
                 QStringLiteral("Q signals:  short codes used on the air"),
                 QStringLiteral("Q signals:short codes used on the air"),
                 0,
                 {0, 3}},
                {QStringLiteral("N1B"),
                 QStringLiteral("Safety:  power, mains and radio energy"),
                 QStringLiteral("Safety:power, mains and radio energy"),
                 0,
                 {3, 5}},
                {QStringLiteral("N2A"),
                 QStringLiteral("Antennas:  length, resonance and what feeds them"),
                 QStringLiteral("Antennas:length, resonance and what feeds them"),
                 1,
                 {5, 8}}};
    const char* ids[] = {"N1A01", "N1A02", "N1A03", "N1B01", "N1B02", "N2A01", "N2A02", "N2A03"};
    for (int q = 0; q < 8; ++q) {
        StudyQuestion question;
        question.id = QLatin1String(ids[q]);
        question.group = q < 3 ? 0 : q < 5 ? 1 : 2;
        question.subelement = q < 5 ? 0 : 1;
        question.key = q % 4 + 1;
        question.text = QStringLiteral("What is asked in question %1?").arg(question.id);
        for (int n = 0; n < 4; ++n)
            question.answers[static_cast<size_t>(n)] =
                QStringLiteral("Answer %1 of %2").arg(QChar(u'A' + n)).arg(question.id);
        d.questions.append(question);
    }
    d.questions[4].text = QStringLiteral("Which part is marked X in Figure N-1?");
    const QString longText = QStringLiteral(
        "A long question, as the Extra pool has them: what is the approximate velocity factor of a "
        "coaxial cable with solid polyethylene dielectric, and how does it change the physical "
        "length of a half-wave section cut for a given frequency on the band?");
    d.questions[6].text = longText.left(255);
    for (int n = 0; n < 4; ++n)
        d.questions[6].answers[static_cast<size_t>(n)] =
            (QStringLiteral("%1: a long answer that goes on, ").arg(QChar(u'A' + n)) +
             longText.repeated(2))
                .left(255);
    return d;
}

class FakeStudy : public Study {
public:
    QList<DrillInput> memories;
    double chance = 0.25;
    std::optional<Earlier> earlier;
    int examNumber = 1;
    // "N1A01 drill B wrong" for each line written.
    QStringList lines;
    // The record call (counted from 1) that fails, and what it says.
    int failAt = 0;
    QString failure = QStringLiteral("Sorry--Disk full\rpractice.Nov");
    // Called at each record, before it returns.
    std::function<void()> onRecord;
    const StudyPool* pool = nullptr;
    int calls = 0;

    QList<double> chances; // of each group; a quarter where none is given
    QList<DrillInput> memory(QDate) const override {
        QList<DrillInput> out = memories;
        while (pool && out.size() < pool->questions.size())
            out.append(DrillInput());
        return out;
    }
    QList<double> groupChances(QDate) const override {
        QList<double> out = chances;
        while (pool && out.size() < pool->groups.size())
            out.append(0.25);
        return out;
    }
    double chanceOfPassing(QDate) const override { return chance; }
    std::optional<Earlier> chanceBefore(QDate) const override { return earlier; }
    int nextExamNumber() const override { return examNumber; }
    QString journalName() const override { return QStringLiteral("practice.Nov"); }
    QStringList problemTexts;
    QStringList problems() const override { return problemTexts; }
    QString record(int question, int exam, int answer, bool right, const QDateTime&) override {
        const QString mode = exam ? QStringLiteral("exam-%1").arg(exam) : QStringLiteral("drill");
        ++calls;
        if (onRecord)
            onRecord();
        if (calls == failAt)
            return failure;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(pool->questions[question].id, mode,
                          answer ? QString(QChar(u'A' + answer - 1)) : QStringLiteral("-"),
                          right ? QStringLiteral("right") : QStringLiteral("wrong"));
        return {};
    }
};

} // namespace vel::practice::test
