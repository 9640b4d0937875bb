// SPDX-License-Identifier: GPL-3.0-or-later
// The general error report: an error that escapes a command or an event
// handler ends that command, is shown with its own text in a message box,
// and the program goes on.

#include "files/Exceptions.h"
#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace vel;

namespace {

// An error of a command's own with a code beside its text ("Disk full").
class InOutError : public Error {
public:
    InOutError(int code, QString text) : Error(std::move(text)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace

namespace {

// Qt leaves the numbers from QEvent::User upwards to programs, so these two do not clash with its
// own events.
const QEvent::Type failingEvent = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type workEvent = static_cast<QEvent::Type>(QEvent::User + 2);

// Counts the work it does; the failing event raises the error its test gave
// it, halfway through its work.
class Worker : public QObject {
public:
    // This must be set before a failing event is sent. An empty std::function would throw
    // std::bad_function_call instead of the error under test.
    std::function<void()> raise;
    int started = 0;
    int finished = 0;
    int work = 0;

protected:
    // If raise() throws, started has been counted and finished has not, so the two counts show
    // where the handler was left. Other events go on to QObject.
    bool event(QEvent* event) override {
        if (event->type() == failingEvent) {
            ++started;
            raise();
            ++finished;
            return true;
        }
        if (event->type() == workEvent) {
            ++work;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reportShowsTheErrorsOwnText_data();
    void reportShowsTheErrorsOwnText();
    void errorOfAnUnknownKindIsStillReported();
    void commandEndsAtTheErrorAndTheNextOneRuns();
    void errorEscapingAnEventHandlerIsReportedAndTheLoopGoesOn();
    void errorEscapingAQueuedCommandIsReported();
    void errorFromAButtonsCommandLeavesTheButtonUsable();
    void errorWhileAReportIsUpOpensNoSecondBox();
};

// Qt Test calls this before every test function and every row of a table, so no record from an
// earlier run is counted again.
void TestErrorReport::init() {
    MessageBox::setTestMode(true);
    MessageBox::clear();
}

void TestErrorReport::cleanup() {
    MessageBox::clear();
}

void TestErrorReport::reportShowsTheErrorsOwnText_data() {
    // The number picks the type thrown in the switch of the test, and the text is what the box
    // must show unchanged.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::newRow("input/output error") << 0 << QStringLiteral("Disk full");
    QTest::newRow("list error") << 1 << QStringLiteral("List index out of bounds (31)");
    QTest::newRow("standard error, UTF-8 text")
        << 2 << QStringLiteral("Gr\u00f6\u00dfe \u00fcberschritten");
    QTest::newRow("own error, non-Latin text") << 3 << QStringLiteral("\u0410\u0411 \u20ac");
}

void TestErrorReport::reportShowsTheErrorsOwnText() {
    QFETCH(int, which);
    QFETCH(QString, text);
    // The error is thrown inside the command, and runCommand() has to stop it. If it came through,
    // the checks below would never be reached.
    runCommand([&] {
        switch (which) {
        case 0:
            throw InOutError(101, text);
        case 1:
            throw ListError(text);
        case 2:
            // A standard exception carries bytes and not a QString, so the report has to read them
            // as UTF-8 for the umlauts to survive.
            throw std::runtime_error(text.toUtf8().toStdString());
        default:
            throw Error(text);
        }
    });
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, text);
    QCOMPARE(shown.at(0).kind, MsgKind::Error);
    QCOMPARE(shown.at(0).buttons, MsgButtons::OK);
}

void TestErrorReport::errorOfAnUnknownKindIsStillReported() {
    // An int has no text and no base class to catch it by. The test therefore asks only that the
    // box says something, not what it says.
    runCommand([] { throw 42; });
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.at(0).text.isEmpty());
    QCOMPARE(shown.at(0).kind, MsgKind::Error);
}

void TestErrorReport::commandEndsAtTheErrorAndTheNextOneRuns() {
    QStringList done;
    // The line after the throw can never run. It stands for the rest of the command, which the
    // error cuts off.
    runCommand([&] {
        done << QStringLiteral("before");
        throw RangeError(QStringLiteral("Range check error"));
        done << QStringLiteral("after");
    });
    runCommand([&] { done << QStringLiteral("next command"); });
    QCOMPARE(done, (QStringList{QStringLiteral("before"), QStringLiteral("next command")}));
    QCOMPARE(MessageBox::takeRecords().size(), 1);
}

void TestErrorReport::errorEscapingAnEventHandlerIsReportedAndTheLoopGoesOn() {
    Worker worker;
    worker.raise = [] { throw InOutError(100, QStringLiteral("Read beyond end of file")); };
    // Both events are in the queue before either is delivered, so the second shows whether the
    // loop outlives the error in the first.
    QCoreApplication::postEvent(&worker, new QEvent(failingEvent));
    QCoreApplication::postEvent(&worker, new QEvent(workEvent));
    QCoreApplication::processEvents();
    QCOMPARE(worker.started, 1);
    QCOMPARE(worker.finished, 0);
    // The event after the failing one is still delivered.
    QCOMPARE(worker.work, 1);
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("Read beyond end of file"));
    QCOMPARE(shown.at(0).kind, MsgKind::Error);

    // A second failure is reported as the first was.
    QEvent again(failingEvent);
    // sendEvent() calls the handler directly, without the queue, so this covers the second way an
    // event arrives. The count of 2 includes the first failure.
    QCoreApplication::sendEvent(&worker, &again);
    QCOMPARE(worker.started, 2);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
}

void TestErrorReport::errorEscapingAQueuedCommandIsReported() {
    int ran = 0;
    // The two commands are queued in this order. Once the second has run, the first has already
    // failed and its report can be read.
    QTimer::singleShot(0, this, [] { throw Error(QStringLiteral("Cannot open file x")); });
    QTimer::singleShot(0, this, [&ran] { ++ran; });
    QTRY_COMPARE(ran, 1);
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("Cannot open file x"));
}

void TestErrorReport::errorFromAButtonsCommandLeavesTheButtonUsable() {
    QPushButton button(QStringLiteral("&Go"));
    int clicks = 0;
    // Only the first click throws, so the second shows whether the button still works after an
    // error left its signal halfway.
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        if (clicks == 1)
            throw InOutError(101, QStringLiteral("Disk full"));
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    // The button must not be stuck in its pressed state, and the second click must add no report.
    QVERIFY(!button.isDown());
    QVERIFY(MessageBox::records().isEmpty());
}

void TestErrorReport::errorWhileAReportIsUpOpensNoSecondBox() {
    // A handler that fails each time it runs, and runs again while its
    // report is up, as a failing repaint behind the box does.
    Worker worker;
    worker.raise = [] { throw Error(QStringLiteral("Range check error")); };
    int shownWhileUp = 0;
    // This runs while the first report is up and makes the same handler fail again inside it. If
    // that failure opened a box too, this function would be called again from within itself,
    // without end.
    MessageBox::setOnShow([&](const MessageBox::Record&) {
        ++shownWhileUp;
        // The second error is expected as a warning in the log instead of a box. The expectation
        // has to be in place before the event that causes it.
        QTest::ignoreMessage(QtWarningMsg, "Range check error");
        QEvent again(failingEvent);
        QCoreApplication::sendEvent(&worker, &again);
    });
    QEvent first(failingEvent);
    QCoreApplication::sendEvent(&worker, &first);
    // The handler ran twice, once for the first event and once from inside the report, yet just
    // one box was shown and recorded.
    QCOMPARE(worker.started, 2);
    QCOMPARE(shownWhileUp, 1);
    QCOMPARE(MessageBox::takeRecords().size(), 1);

    // Once the box is closed, the next error is reported again.
    MessageBox::setOnShow(nullptr);
    // The callback is gone by now, so this failure is a single one and must get a box of its own.
    QEvent later(failingEvent);
    QCoreApplication::sendEvent(&worker, &later);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
}

// The test runs under the program's own application object, whose event
// delivery catches what escapes a handler.
int main(int argc, char** argv) {
    // The application object has to exist before any event is sent, and it takes the place of the
    // plain QApplication that QTEST_MAIN would create.
    vel::Application app(argc, argv);
    TestErrorReport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_errorreport.moc"
