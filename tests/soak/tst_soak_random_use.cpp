// SPDX-License-Identifier: GPL-3.0-or-later
// Random use: 20,000 clicks on whatever the user could click at that moment
// (answers, arrows, jumps, Figure and Text, Save with either answer, and a
// switch between two pools), on a pool of 700 questions in 10 sub-elements.
// After every click the review state is checked against the pool's lines,
// and every message box shown must be one the click could raise.
//
// The clicks come from a fixed seed; VELMORA_SOAK_SEED=<number> runs another
// sequence. Every failure names the seed and the click it happened at.

#include "format/PoolFile.h"
#include "format/ReviewFile.h"
#include "soak/ReviewCheck.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

constexpr quint32 defaultSeed = 20240607;
constexpr int clickCount = 20000;

// 70 groups of 10 questions: 700 questions, 10 sub-elements, up to 11 groups.
const QList<int> bigPoolGroups = {11, 3, 7, 1, 11, 9, 5, 8, 4, 11};

// The figure every 37th question of the big pool names, which lies in
// Bitmaps, and the one every 53rd names, which does not.
const QString presentFigure = QStringLiteral("N-1");
const QString missingFigure = QStringLiteral("n-7");

struct PoolUnderTest {
    QString fileName; // in POOLS
    QString letters;  // of its review file
    MenuItem* item;   // its File menu command
    QList<QByteArray> lines;
    PoolShape shape;
    QHash<int, QString> figureOf; // question -> the figure it names
};

// The pool with the text of every step-th question (the first step that
// divides its number) replaced, its prefix kept.
QStringList withFigures(QStringList lines, const QList<QPair<int, QString>>& every) {
    StringList list = stringListOf(splitPoolText(poolText(lines)));
    for (const Subelement& sub : parsePool(list, QChar()).pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions) {
                for (const auto& [step, text] : every) {
                    if (q.number % step == 0) {
                        lines[q.line] = lines[q.line].left(3) + text;
                        break;
                    }
                }
            }
        }
    }
    return lines;
}

bool isAnswerButton(const TMainForm& f, const QAbstractButton* button) {
    return button == f.ABitBtn || button == f.BBitBtn || button == f.CBitBtn || button == f.DBitBtn;
}

} // namespace

class TestSoakRandomUse : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void randomClicksKeepTheReviewWhole();
};

void TestSoakRandomUse::randomClicksKeepTheReviewWhole() {
    quint32 seed = defaultSeed;
    if (qEnvironmentVariableIsSet("VELMORA_SOAK_SEED")) {
        bool ok = false;
        seed = qEnvironmentVariable("VELMORA_SOAK_SEED").toUInt(&ok);
        QVERIFY2(ok, "VELMORA_SOAK_SEED must be a whole number");
    }
    QRandomGenerator random(seed);

    ProgramFolder folder;
    const QStringList big =
        withFigures(generatedPool(bigPoolGroups, 10),
                    {{37, QStringLiteral("Which part is marked X in Figure N-1?")},
                     {53, QStringLiteral("What does the part see diagram n-7 below do?")}});
    const QStringList small = withFigures(
        generatedPool({2, 1, 3}, 2), {{5, QStringLiteral("Which lamp is lit in Figure 4B-2?")}});
    folder.writePool(QStringLiteral("NOVICE.TST"), big);
    // The small pool ends its lines with a lone LF and has the two blank lines
    // the layout allows after its last question.
    folder.write(QStringLiteral("POOLS/TECH.TST"),
                 poolText(small).replace("\r\n", "\n") + QByteArray("\n\n"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QDir().mkpath(folder.path() + QStringLiteral("Bitmaps"));
    QVERIFY(picture.save(folder.path() + QStringLiteral("Bitmaps/N-1.bmp"), "BMP"));

    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QCOMPARE(f.windowTitle(), QStringLiteral("Novice - Element 2"));

    PoolUnderTest pools[2] = {
        {QStringLiteral("NOVICE.TST"), QStringLiteral("Nov"), f.Novice1, {}, {}, {}},
        {QStringLiteral("TECH.TST"), QStringLiteral("Tec"), f.Technician1, {}, {}, {}},
    };
    for (PoolUnderTest& pool : pools) {
        pool.lines = splitPoolText(folder.read(QStringLiteral("POOLS/") + pool.fileName));
        pool.shape = PoolShape::read(pool.lines);
        for (int q = 1; q <= pool.shape.count(); ++q) {
            const QByteArray text = pool.lines[pool.shape.questions[q - 1].textLine];
            for (const char* name : {"N-1", "n-7", "4B-2"}) {
                if (text.contains(name))
                    pool.figureOf.insert(q, QLatin1String(name));
            }
        }
    }
    QCOMPARE(pools[0].shape.count(), 700);
    QCOMPARE(pools[0].shape.groupsPerSub, bigPoolGroups);
    QCOMPARE(pools[1].shape.count(), 12);
    QVERIFY(pools[0].figureOf.size() > 20);

    // Start-up shows the About box and nothing else: no review file yet.
    QCOMPARE(MessageBox::takeRecords().size(), 1);

    int current = 0;
    auto where = [&](int click) {
        return QStringLiteral("seed %1, click %2 of %3: ").arg(seed).arg(click).arg(clickCount);
    };
    const QString saveText = QStringLiteral("Do you want to save this review?");
    const QString offerText = savedReviewOfferText();

    int saves = 0, switches = 0, figureViews = 0, jumps = 0, answers = 0;
    QSet<int> reached; // the questions of the big pool shown
    for (int click = 1; click <= clickCount; ++click) {
        PoolUnderTest& pool = pools[current];

        // The figure window is up: its Text button is the only way back.
        if (program.pic().isVisible()) {
            QVERIFY2(!f.isVisible(), qPrintable(where(click) + "both windows are visible"));
            program.pic().TextButton->click();
            QVERIFY2(
                f.isVisible() && !program.pic().isVisible(),
                qPrintable(where(click) + "the Text button did not bring the main window back"));
            const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
            QVERIFY2(boxes.isEmpty(),
                     qPrintable(where(click) + (boxes.isEmpty() ? QString() : describe(boxes[0]))));
            continue;
        }

        // What can be clicked now, and how likely each is.
        enum class Kind { Button, Figure, Save, Switch };
        struct Choice {
            Kind kind;
            QAbstractButton* button;
            int weight;
        };
        QList<Choice> choices;
        // A user mostly answers and steps on; the other moves come less often.
        for (QAbstractButton* button : enabledButtons(f)) {
            int weight = 4; // the group and sub-element arrows
            if (button == f.NextBitBtn)
                weight = 25;
            else if (button == f.PrevBitBtn)
                weight = 8;
            else if (isAnswerButton(f, button))
                weight = 10;
            choices.append({Kind::Button, button, weight});
        }
        if (f.FigButton->isVisible() && f.FigButton->isEnabled())
            choices.append({Kind::Figure, f.FigButton, 2});
        choices.append({Kind::Save, nullptr, 1});
        choices.append({Kind::Switch, nullptr, 1});
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        int pick = static_cast<int>(random.bounded(total));
        Choice choice = choices.first();
        for (const Choice& c : choices) {
            if (pick < c.weight) {
                choice = c;
                break;
            }
            pick -= c.weight;
        }

        // The boxes this click must show, in order, with the answers given.
        QList<MessageBox::Record> expected;
        const bool somethingToSave = f.counter(f.RightLabel) > 0 || f.counter(f.WrongLabel) > 0;
        bool saveOk = false;
        bool displays = false;
        bool offerYes = false;
        bool offered = false;
        bool jumped = false;
        const QByteArray reviewBefore = folder.read(QStringLiteral("review.") + pool.letters);
        QByteArray statusesBefore(pool.shape.count(), '\0');
        for (int q = 1; q <= pool.shape.count(); ++q)
            statusesBefore[q - 1] = static_cast<char>(f.AnswerStatus[q]);
        const int other = 1 - current;

        if (choice.kind == Kind::Save || choice.kind == Kind::Switch) {
            if (somethingToSave) {
                saveOk = random.bounded(2) == 0;
                MessageBox::setNextAnswer(saveOk ? mrOk : mrCancel);
                expected.append({saveText, MsgKind::Confirmation, MsgButtons::OKCancel, 0,
                                 saveOk ? int(mrOk) : int(mrCancel)});
            }
        }
        if (choice.kind == Kind::Switch) {
            displays = true;
            offered = !folder.read(QStringLiteral("review.") + pools[other].letters).isNull();
            if (offered) {
                offerYes = random.bounded(2) == 0;
                MessageBox::setNextAnswer(offerYes ? mrYes : mrNo);
                expected.append({offerText, MsgKind::Custom, MsgButtons::YesNo, 0,
                                 offerYes ? int(mrYes) : int(mrNo)});
            }
        }

        switch (choice.kind) {
        case Kind::Button: {
            const auto* bitBtn = qobject_cast<const BitBtn*>(choice.button);
            const bool answerButton = isAnswerButton(f, choice.button);
            displays = !answerButton || bitBtn->tag() != bmAnswer;
            jumped = answerButton && bitBtn->tag() == bmJump;
            jumps += jumped;
            answers += answerButton && bitBtn->tag() == bmAnswer;
            choice.button->click();
            break;
        }
        case Kind::Figure:
            ++figureViews;
            f.FigButton->click();
            QVERIFY2(program.pic().isVisible() && !f.isVisible(),
                     qPrintable(where(click) + "the Figure button did not swap the windows"));
            if (pool.figureOf.value(f.QuestionNo) == presentFigure)
                QVERIFY2(program.pic().picture().size() == picture.size(),
                         qPrintable(where(click) + "the figure window lacks the figure N-1"));
            break;
        case Kind::Save:
            ++saves;
            f.Save1->click();
            break;
        case Kind::Switch:
            ++switches;
            pools[other].item->click();
            current = other;
            break;
        }

        // The boxes shown: the expected ones in order, and figure reports.
        QList<MessageBox::Record> shown = MessageBox::takeRecords();
        QList<MessageBox::Record> figureReports;
        for (qsizetype k = shown.size() - 1; k >= 0; --k) {
            if (isFigureReport(shown[k]))
                figureReports.prepend(shown.takeAt(k));
        }
        QStringList unexpected;
        for (qsizetype k = 0; k < std::max(shown.size(), expected.size()); ++k) {
            const bool same =
                k < shown.size() && k < expected.size() && shown[k].text == expected[k].text &&
                shown[k].kind == expected[k].kind && shown[k].buttons == expected[k].buttons &&
                shown[k].answer == expected[k].answer;
            if (!same)
                unexpected << (k < shown.size()
                                   ? QStringLiteral("shown ") + describe(shown[k])
                                   : QStringLiteral("missing ") + describe(expected[k]));
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(where(click) + unexpected.join(" / ")));

        PoolUnderTest& now = pools[current];
        if (choice.kind == Kind::Figure)
            continue;
        QVERIFY2(f.isVisible(), qPrintable(where(click) + "the main window is hidden"));
        const QString broken = checkReview(f, now.shape);
        QVERIFY2(broken.isEmpty(), qPrintable(where(click) + broken));
        if (current == 0)
            reached.insert(f.QuestionNo);

        // A jump lands on an unanswered question.
        if (jumped)
            QVERIFY2(f.AnswerStatus[f.QuestionNo] == stUnanswered,
                     qPrintable(where(click) + "a jump landed on an answered question"));

        // Only a figure of this pool's questions is ever reported, and only a
        // missing one; the question landed on names its figure if it has one.
        for (const MessageBox::Record& report : figureReports) {
            QVERIFY2(report.text.contains(QStringLiteral("Bitmaps/") + missingFigure + ".bmp") ||
                         report.text.contains(QStringLiteral("Bitmaps/4B-2.bmp")),
                     qPrintable(where(click) + describe(report)));
        }
        const QString figure = now.figureOf.value(f.QuestionNo);
        QVERIFY2(f.FigButton->isVisible() == !figure.isEmpty(),
                 qPrintable(where(click) + "the Figure button does not match question " +
                            QString::number(f.QuestionNo)));
        if (displays && !figure.isEmpty() && figure != presentFigure) {
            bool reported = false;
            for (const MessageBox::Record& report : figureReports)
                reported = reported || report.text.contains(figure + ".bmp");
            QVERIFY2(reported, qPrintable(where(click) + "the missing figure " + figure +
                                          " was not reported"));
        }

        // A save writes exactly the statuses; anything else leaves the file.
        const QByteArray reviewAfter = folder.read(QStringLiteral("review.") + pool.letters);
        if (saveOk)
            QVERIFY2(reviewAfter == statusesBefore,
                     qPrintable(where(click) + "the review file does not hold the statuses"));
        else
            QVERIFY2(reviewAfter == reviewBefore,
                     qPrintable(where(click) + "the review file changed without a save"));

        // A switch shows the new pool fresh, or with its saved review loaded
        // and the first unanswered question on screen.
        if (choice.kind == Kind::Switch) {
            const QByteArray saved = folder.read(QStringLiteral("review.") + now.letters);
            int firstOpen = 0;
            for (int q = 1; q <= now.shape.count(); ++q) {
                const uint8_t want = offerYes ? static_cast<uint8_t>(saved[q - 1]) : stUnanswered;
                QVERIFY2(f.AnswerStatus[q] == want,
                         qPrintable(where(click) + "status " + QString::number(q) +
                                    " is not the one the switch should give"));
                if (firstOpen == 0 && want == stUnanswered)
                    firstOpen = q;
            }
            QVERIFY2(f.QuestionNo == (firstOpen > 1 ? firstOpen : 1),
                     qPrintable(where(click) + "the switch did not land on the first unanswered "
                                               "question"));
        }
    }
    // The sequence reached every kind of click.
    qInfo("seed %u: %d answers, %d jumps, %d saves, %d pool switches, %d figure views, "
          "%d questions of the big pool shown",
          seed, answers, jumps, saves, switches, figureViews, int(reached.size()));
    QVERIFY(saves > 0 && switches > 0 && figureViews > 0 && jumps > 0 && answers > 0);
    QVERIFY(reached.contains(1) && reached.contains(700) && reached.size() > 300);
}

QTEST_MAIN(TestSoakRandomUse)
#include "tst_soak_random_use.moc"
