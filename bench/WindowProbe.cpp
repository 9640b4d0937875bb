// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a program with LD_PRELOAD by velmora_bench_window: once the
// program's QApplication is made, it watches every event, closes each
// dialog as soon as it shows (the About box dismissed at once) and notes
// the time, from VELMORA_PROBE_T0 (the steady clock's nanoseconds when the
// program was started), of the first paint of a main window and of the
// first paint of the question label QText with a question in it. It writes
// "first <ms> question <ms>" to the file VELMORA_PROBE_OUT and ends the
// process at the first paint, or with VELMORA_PROBE_QUESTION=1 at the
// question's.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>
#include <unistd.h>

namespace {

double sinceStart() {
    const char* t0 = std::getenv("VELMORA_PROBE_T0");
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return double(ns - (t0 ? std::atoll(t0) : ns)) / 1e6;
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::Show && widget->isWindow()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (event->type() == QEvent::Paint && !qobject_cast<QDialog*>(widget->window())) {
            if (m_first < 0)
                m_first = sinceStart();
            auto* label = qobject_cast<QLabel*>(widget);
            const bool question =
                label && label->objectName() == QLatin1String("QText") && !label->text().isEmpty();
            if (question || !m_waitForQuestion)
                finish(question ? sinceStart() : -1);
        }
        return false;
    }

private:
    void finish(double question) {
        if (FILE* out = std::fopen(std::getenv("VELMORA_PROBE_OUT"), "w")) {
            std::fprintf(out, "first %.3f question %.3f\n", m_first, question);
            std::fclose(out);
        }
        ::_exit(0);
    }
    double m_first = -1;
    const bool m_waitForQuestion = qEnvironmentVariableIntValue("VELMORA_PROBE_QUESTION") == 1;
};

void installProbe() {
    if (std::getenv("VELMORA_PROBE_OUT"))
        qApp->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
