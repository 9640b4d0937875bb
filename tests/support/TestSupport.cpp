// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "platform/HelpViewer.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vel::test {

// Gives the window tests their fixtures: platform calls recorded instead of shown, pool files
// built from lines, a folder to hold them and the program's two windows opened on that folder. A
// test calls recordPlatform first, so that no real box, sound or help request escapes, then writes
// a pool into a ProgramFolder, builds a Program on it and activates it. The recorders are static
// and shared by the whole process, so one test's records stay until they are cleared or taken. The
// remaining helpers word expected messages, inspect a painted focus rectangle and convert between
// separate lines and the StringList that the pool code works on.
void recordPlatform() {
    MessageBox::setTestMode(true);
    MessageBox::clear();
    Sound::setTestMode(true);
    Sound::clear();
    HelpViewer::setTestMode(true);
    HelpViewer::clear();
}

// Characters outside Latin-1 do not survive the conversion, so test lines should keep to that set.
QByteArray poolText(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

// The number after a sub-element title is its count of groups and must match the GROUP lines below
// it. A question takes six lines: its text, its key and four answers.
QStringList fourQuestionPool() {
    return {
        QStringLiteral("SUBELEMENT 1 Sample topics:two groups"),
        QStringLiteral("2"),
        QStringLiteral("GROUP 1A Lamps:colours"),
        QStringLiteral("1. Which colour is the test lamp?"),
        QStringLiteral("1"),
        QStringLiteral("A.Green"),
        QStringLiteral("B.Blue"),
        QStringLiteral("C.Red"),
        QStringLiteral("D.White"),
        QStringLiteral("2. Which part is marked X?"),
        QStringLiteral("2"),
        QStringLiteral("A.The switch"),
        QStringLiteral("B.The lamp"),
        QStringLiteral("C.The cable"),
        QStringLiteral("D.The plug"),
        QStringLiteral("GROUP 1B Cables:lengths"),
        QStringLiteral("3. How long is the test cable?"),
        QStringLiteral("3"),
        QStringLiteral("A.One step"),
        QStringLiteral("B.Two steps"),
        QStringLiteral("C.Three steps"),
        QStringLiteral("D.Four steps"),
        QStringLiteral("SUBELEMENT 2 More topics:one group"),
        QStringLiteral("1"),
        QStringLiteral("GROUP 2A Plugs"),
        QStringLiteral("4. How many pins has the plug?"),
        QStringLiteral("4"),
        QStringLiteral("A.One"),
        QStringLiteral("B.Two"),
        QStringLiteral("C.Three"),
        QStringLiteral("D.Four"),
    };
}

// Each sub-element adds two lines, each group one and each question six: {2, 1} with 3 questions
// per group gives 4 + 3 + 54 = 61 lines.
QStringList generatedPool(const QList<int>& groupsPerSub, int questionsPerGroup) {
    QStringList lines;
    // Runs on across groups and sub-elements, so that question numbers never start again.
    int q = 0;
    for (qsizetype s = 0; s < groupsPerSub.size(); ++s) {
        // The keyword and designator fill the 12 characters a title skips,
        // "GROUP" and its designator the 8 of a group title.
        lines << QStringLiteral("SUBELEMENT%1 Topic %2:generated").arg(s + 1, 2).arg(s + 1);
        lines << QString::number(groupsPerSub[s]);
        for (int g = 0; g < groupsPerSub[s]; ++g) {
            lines << QStringLiteral("GROUP%1%2 Group %3%2:generated")
                         .arg(s + 1, 2)
                         .arg(QChar(u'A' + g))
                         .arg(s + 1);
            for (int k = 0; k < questionsPerGroup; ++k) {
                ++q;
                // The leading number keeps two digits, so question 100 starts with "00" and 101
                // with "01"; the full number in the text still tells them apart.
                lines << QStringLiteral("%1 Question %2 of sub-element %3, group %4?")
                             .arg(q % 100, 2, 10, QLatin1Char('0'))
                             .arg(q)
                             .arg(s + 1)
                             .arg(g + 1);
                // Question 4 gets key 4 and question 5 key 1 again.
                lines << QString::number((q - 1) % 4 + 1);
                for (const char* letter : {"A", "B", "C", "D"})
                    lines << QStringLiteral("%1.Answer %1 of question %2")
                                 .arg(QLatin1String(letter))
                                 .arg(q);
            }
        }
    }
    return lines;
}

ProgramFolder::ProgramFolder() = default;

QString ProgramFolder::path() const {
    return m_dir.path() + QLatin1Char('/');
}

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString full = path() + relative;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // The result of mkpath is not checked above, since a missing folder makes the open fail here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(full));
}

QByteArray ProgramFolder::read(const QString& relative) const {
    QFile file(path() + relative);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

Program::Program(const ProgramFolder& folder) : Program(folder.path()) {}

// The name is appended as it stands, so dir must end with a slash. Each window is given a pointer
// to the other, but Program owns both; m_form is declared last and therefore destroyed first,
// while m_pic still exists.
Program::Program(const QString& dir)
    : m_pic(std::make_unique<TPicForm>()),
      m_form(std::make_unique<TMainForm>(dir + QStringLiteral("velmora"))) {
    m_form->setPicForm(m_pic.get());
    m_pic->setMainWindow(m_form.get());
}

Program::~Program() = default;

void Program::activate(const QList<int>& answers) {
    if (!answers.isEmpty()) {
        // The answers are queued before the window is shown, and this one comes first because the
        // About box takes it. With an empty list nothing is queued at all.
        MessageBox::setNextAnswer(mrOk);
        for (int answer : answers)
            MessageBox::setNextAnswer(answer);
    }
    m_form->show();
    m_form->FormActivate();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QFile buffers what it writes, so a full disk or a size limit may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QString writeFile(const QString& dir, const QString& relative, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(relative);
    if (!writeFile(path, bytes))
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

QString saveReport(const QString& error, const QString& path) {
    return QStringLiteral("Sorry--") + error +
           QStringLiteral("\rThe program couldn't save the review file file:\r\r") + path +
           QStringLiteral("\r\rThe disk may be full, or it may be write-protected.");
}

QString loadReport(const QString& error, const QString& path) {
    return QStringLiteral("Sorry--") + error +
           QStringLiteral("\rThe program couldn't load the review file:\r\r") + path +
           QStringLiteral("\r\rAnother program may be using this file,\r"
                          "or the file itself may be mangled.");
}

QStringList takeMessageTexts() {
    QStringList texts;
    for (const MessageBox::Record& record : MessageBox::takeRecords())
        texts << record.text;
    return texts;
}

// An empty string means the rectangle is as expected. The comparison ignores the alpha of color.
QString focusRectAmiss(const QImage& image, const QRect& rect, const QColor& color) {
    if (rect.isEmpty() || !image.rect().contains(rect))
        return QStringLiteral("the rectangle lies outside the grab");
    int dots = 0, missing = 0, between = 0, gaps = 0;
    auto look = [&](int x, int y) {
        const bool ink = image.pixelColor(x, y).rgb() == color.rgb();
        // Parity is taken in image coordinates, not from the rectangle's corner, so moving rect by
        // one pixel swaps dots and gaps.
        if ((x + y) % 2 == 0) {
            ++dots;
            missing += ink ? 0 : 1;
        } else {
            ++gaps;
            between += ink ? 1 : 0;
        }
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        look(x, rect.top());
        look(x, rect.bottom());
    }
    // The corners were counted with the top and bottom rows, so the sides leave them out.
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        look(rect.left(), y);
        look(rect.right(), y);
    }
    // No dot may be missing, but up to half the gaps may have the colour. A 10 by 6 rectangle has
    // 28 outline pixels, 14 dots and 14 gaps: 7 inked gaps pass, 8 do not.
    if (missing != 0 || between * 2 > gaps)
        return QStringLiteral("%1 of %2 dots missing, %3 of %4 gaps inked")
            .arg(missing)
            .arg(dots)
            .arg(between)
            .arg(gaps);
    return QString();
}

} // namespace vel::test

namespace vel {

StringList stringListOf(const QList<QByteArray>& lines) {
    QByteArray text;
    std::vector<StringList::Span> spans;
    spans.reserve(static_cast<size_t>(lines.size()));
    for (const QByteArray& line : lines) {
        // The offset is the text's length before the line is added, so this must precede the
        // append: "ab" and "cde" give spans {0, 2} and {2, 3}.
        spans.push_back({text.size(), line.size()});
        text += line;
    }
    StringList list;
    list.assign(std::move(text), std::move(spans));
    return list;
}

QList<QByteArray> linesOf(const StringList& list) {
    QList<QByteArray> out;
    out.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        out.append(list.view(i).toByteArray());
    return out;
}

QList<QByteArray> splitPoolText(QByteArrayView bytes) {
    return linesOf(readPoolLines(bytes.toByteArray()));
}

std::optional<PoolProblem> checkPool(const QList<QByteArray>& lines) {
    return checkPool(stringListOf(lines));
}

} // namespace vel
