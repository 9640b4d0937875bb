// The system sounds: which desktop event sound stands for each MessageBeep
// type, the recording seam, and the real path on a machine without sound.

#include "platform/Sound.h"

#include <QtTest>

using namespace vel;

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void eventIdOfEachType_data();
    void eventIdOfEachType();
    void recordingKeepsTheTypesInOrder();
    void realSoundNeverFailsVisibly();
};

void TestSound::cleanup() {
    Sound::setTestMode(false);
    Sound::clear();
}

void TestSound::eventIdOfEachType_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QString>("eventId");
    QTest::newRow("exclamation") << MB_ICONEXCLAMATION << QStringLiteral("dialog-warning");
    QTest::newRow("default beep") << MB_OK << QStringLiteral("bell");
    QTest::newRow("hand") << 0x10u << QStringLiteral("dialog-error");
    QTest::newRow("question") << 0x20u << QStringLiteral("dialog-question");
    QTest::newRow("asterisk") << 0x40u << QStringLiteral("dialog-information");
    QTest::newRow("unknown type takes the default beep") << 0x1234u << QStringLiteral("bell");
    QTest::newRow("all bits") << 0xFFFFFFFFu << QStringLiteral("bell");
}

void TestSound::eventIdOfEachType() {
    QFETCH(unsigned, type);
    QFETCH(QString, eventId);
    QCOMPARE(QString::fromLatin1(Sound::eventId(type)), eventId);
}

void TestSound::recordingKeepsTheTypesInOrder() {
    Sound::setTestMode(true);
    Sound::clear();
    messageBeep(MB_ICONEXCLAMATION);
    messageBeep(MB_OK);
    messageBeep(MB_ICONEXCLAMATION);
    QCOMPARE(Sound::played(), (QList<unsigned>{MB_ICONEXCLAMATION, MB_OK, MB_ICONEXCLAMATION}));
    Sound::clear();
    QVERIFY(Sound::played().isEmpty());
}

void TestSound::realSoundNeverFailsVisibly() {
    // The test machine has no sound server: each call falls back to the
    // bell and returns; nothing is recorded outside test mode.
    Sound::setTestMode(false);
    for (int i = 0; i < 3; ++i) {
        messageBeep(MB_ICONEXCLAMATION);
        messageBeep(MB_OK);
    }
    QVERIFY(Sound::played().isEmpty());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestSound)
#include "tst_platform_sound.moc"
