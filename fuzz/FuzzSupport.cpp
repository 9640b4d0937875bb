// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzSupport.h"

#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace vel::fuzz {

namespace {

// Holds the one application and the one session of the process, both made on first use and deleted
// by an exit handler. A target asks for the session, opens a pool in its form and hands that form
// to walk, which clicks and checks in turn. The recorded message boxes are shared state:
// takeFigureReportsOnly empties them, so each check sees only what was shown since the last one.
Application* g_app = nullptr;
Session* g_session = nullptr;

// The windows and the application go before the process ends, as they do
// at the end of the program, so that nothing they hold is left to the leak
// check at exit.
void tearDown() {
    // The windows go first, because widgets must not outlive the application object.
    delete g_session;
    g_session = nullptr;
    delete g_app;
    g_app = nullptr;
}

} // namespace

void ensureApplication() {
    if (g_app != nullptr)
        return;
    // Qt reads the platform variables while the application is constructed, so they are set before
    // it; values already in the environment win.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype");
    // The warnings of the offscreen platform would drown libFuzzer's output.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // Qt keeps references to argc and argv for the application's whole life, hence the statics.
    static int argc = 1;
    static char name[] = "velmora_fuzz";
    static char* argv[] = {name, nullptr};
    g_app = new Application(argc, argv);
    test::recordPlatform();
    std::atexit(tearDown);
}

// The program is built on the folder, which the struct declares first so that it exists by then
// and is removed last.
Session::Session() : program(folder) {
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder for the program"));
    form().ProgramDir = folder.path();
}

Session& session() {
    ensureApplication();
    if (g_session == nullptr)
        g_session = new Session;
    return *g_session;
}

void takeFigureReportsOnly(const char* during) {
    for (const MessageBox::Record& record : MessageBox::takeRecords()) {
        if (!test::isFigureReport(record))
            fail(QStringLiteral("%1 showed %2").arg(QLatin1String(during), test::describe(record)));
    }
}

void walk(TMainForm& form, const test::PoolShape& shape, QByteArrayView script, int maxClicks) {
    const qsizetype clicks = std::min<qsizetype>(script.size(), maxClicks);
    for (qsizetype k = 0; k < clicks; ++k) {
        const QList<QAbstractButton*> buttons = test::enabledButtons(form);
        if (buttons.isEmpty())
            fail(QStringLiteral("no arrow or answer button is enabled at question %1")
                     .arg(form.QuestionNo));
        // The cast keeps bytes above 127 from giving a negative index: 0xff with 7 buttons is 255
        // % 7 = 3.
        QAbstractButton* button =
            buttons[static_cast<unsigned char>(script[k]) % static_cast<int>(buttons.size())];
        // Name and question number are noted before the click, which may change both the buttons
        // and the question.
        const QString name = button->objectName();
        const int from = form.QuestionNo;
        button->click();
        takeFigureReportsOnly(qPrintable(QStringLiteral("a click on %1").arg(name)));
        const QString broken = test::checkReview(form, shape);
        if (!broken.isEmpty())
            fail(QStringLiteral("after click %1 (%2 at question %3): %4")
                     .arg(k + 1)
                     .arg(name)
                     .arg(from)
                     .arg(broken));
    }
}

} // namespace vel::fuzz
