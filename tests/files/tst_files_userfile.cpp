// SPDX-License-Identifier: GPL-3.0-or-later
// The link rule itself (files/UserFile.h): which file a name of the
// learner's leads to, for every kind of thing that can lie at the name. The
// review file, the practice journal and the tools' outputs are tested
// through it in their own tests.

#include "files/UserFile.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vel;

namespace {

// Another user than the one running the test: only root can give a file or
// a link away.
constexpr uid_t otherUser = 65534;

// Opening for writing creates the file or empties an old one. The result is true only if every
// byte was taken, and the file is closed on return, before a caller looks at it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The link stores `to` as plain text, neither checked nor resolved, so relative, dangling and
// looping links can all be made with it. The leading :: picks the system call over this helper of
// the same name.
bool symlink(const QString& to, const QString& at) {
    return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
}

// lchown changes a link itself. With chown, giving a link away would change the owner of the file
// behind it and leave the link our own.
bool giveAway(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0;
}

bool makeSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path has to fit the fixed array with a zero byte after it. Where the array holds 108
    // bytes, as on Linux, a name of 107 passes and one of 108 is refused.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // bind has already put the socket's name in the folder, and closing the descriptor doesn't
    // remove it.
    if (fd >= 0)
        ::close(fd);
    return made;
}

} // namespace

class TestUserFile : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
};

// The "at" words are keys that rule() compares literally, so a new row needs a branch there or it
// ends in QFAIL. The target is read only where the error is 0.
void TestUserFile::rule_data() {
    QTest::addColumn<QString>("at");     // what lies at the name
    QTest::addColumn<int>("error");      // what the rule gives
    QTest::addColumn<QString>("target"); // the file it leads to, below the folder
    QTest::newRow("a regular file") << "file" << 0 << "name";
    QTest::newRow("nothing at the name") << "nothing" << ENOENT << "";
    QTest::newRow("nothing, and no folder it would be in") << "no folder" << ENOENT << "";
    QTest::newRow("a name below a regular file") << "below a file" << ENOTDIR << "";
    QTest::newRow("a folder") << "folder" << EACCES << "";
    QTest::newRow("a FIFO") << "fifo" << EACCES << "";
    QTest::newRow("a socket") << "socket" << EACCES << "";
    QTest::newRow("a device") << "device" << EACCES << "";
    QTest::newRow("an own link to an own file") << "own link" << 0 << "elsewhere/file";
    QTest::newRow("an own link by a relative path") << "relative link" << 0 << "file";
    QTest::newRow("a chain of own links") << "chain" << 0 << "elsewhere/file";
    QTest::newRow("eight links") << "8 links" << 0 << "elsewhere/file";
    // Eight links are followed and the ninth is refused; this row and the one before it pin both
    // sides of that limit.
    QTest::newRow("nine links") << "9 links" << EACCES << "";
    QTest::newRow("a loop of links") << "loop" << EACCES << "";
    // A dangling link gives EACCES, not the ENOENT of a free name, so a caller can tell the two
    // apart.
    QTest::newRow("a dangling link") << "dangling" << EACCES << "";
    QTest::newRow("a link to a folder") << "link to folder" << EACCES << "";
    QTest::newRow("a link to a FIFO") << "link to fifo" << EACCES << "";
    QTest::newRow("a link to a device") << "link to device" << EACCES << "";
    // Another user's file is accepted when it lies at the name itself, but refused when a link
    // leads to it, as a later row checks.
    QTest::newRow("another user's file at the name") << "foreign file" << 0 << "name";
    QTest::newRow("another user's link") << "foreign link" << EACCES << "";
    QTest::newRow("an own link to another user's file") << "link to foreign file" << EACCES << "";
    QTest::newRow("an own link to another user's link") << "link to foreign link" << EACCES << "";
}

void TestUserFile::rule() {
    QFETCH(QString, at);
    QFETCH(int, error);
    QFETCH(QString, target);
    const bool root = ::geteuid() == 0;
    // This matches four rows, and QSKIP leaves out only the row at hand.
    if (!root && at.contains(QLatin1String("foreign")))
        QSKIP("only root can give a file or a link to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    const QString name = d.filePath(QStringLiteral("name"));
    const QString file = d.filePath(QStringLiteral("elsewhere/file"));
    QVERIFY(d.mkdir(QStringLiteral("elsewhere")));
    QVERIFY(writeBytes(file, "the learner's"));

    // Most rows put something at "name"; those that need another path change this variable
    // instead.
    QString lookedAt = name;
    if (at == QLatin1String("file")) {
        QVERIFY(writeBytes(name, "the learner's"));
    } else if (at == QLatin1String("nothing")) {
        // The name is free.
    } else if (at == QLatin1String("no folder")) {
        lookedAt = d.filePath(QStringLiteral("missing/name"));
    } else if (at == QLatin1String("below a file")) {
        lookedAt = file + QStringLiteral("/name");
    } else if (at == QLatin1String("folder")) {
        QVERIFY(d.mkdir(QStringLiteral("name")));
    } else if (at == QLatin1String("fifo")) {
        // Nothing opens the other end, so a plain blocking open of this name would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0666), 0);
    } else if (at == QLatin1String("socket")) {
        QVERIFY(makeSocket(name));
    } else if (at == QLatin1String("device")) {
        lookedAt = QStringLiteral("/dev/null");
    } else if (at == QLatin1String("own link")) {
        QVERIFY(symlink(file, name));
    } else if (at == QLatin1String("relative link")) {
        QVERIFY(writeBytes(d.filePath(QStringLiteral("file")), "the learner's"));
        // A relative link is resolved from the folder it lies in, not from the working directory;
        // this one goes down into "elsewhere" and back up to "file".
        QVERIFY(symlink(QStringLiteral("elsewhere/../file"), name));
    } else if (at == QLatin1String("chain") || at.endsWith(QLatin1String(" links"))) {
        // name -> link1 -> ... -> file: the links followed, name's included.
        const int links = at == QLatin1String("chain") ? 3 : at.left(1).toInt();
        // The chain is built from its far end. For 3 links, link2 leads to the file, link1 to
        // link2, and name to link1. The count is read from one digit, so 9 is the most a row can
        // ask for.
        QString next = file;
        for (int k = links - 1; k >= 1; --k) {
            const QString link = d.filePath(QStringLiteral("link%1").arg(k));
            QVERIFY(symlink(next, link));
            next = link;
        }
        QVERIFY(symlink(next, name));
    } else if (at == QLatin1String("loop")) {
        // This link dangles until the next line makes the other half of the loop.
        QVERIFY(symlink(d.filePath(QStringLiteral("other")), name));
        QVERIFY(symlink(name, d.filePath(QStringLiteral("other"))));
    } else if (at == QLatin1String("dangling")) {
        QVERIFY(symlink(d.filePath(QStringLiteral("gone")), name));
    } else if (at == QLatin1String("link to folder")) {
        QVERIFY(symlink(d.filePath(QStringLiteral("elsewhere")), name));
    } else if (at == QLatin1String("link to fifo")) {
        const QString fifo = d.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        QVERIFY(symlink(fifo, name));
    } else if (at == QLatin1String("link to device")) {
        QVERIFY(symlink(QStringLiteral("/dev/null"), name));
    } else if (at == QLatin1String("foreign file")) {
        QVERIFY(writeBytes(name, "another user's"));
        QVERIFY(giveAway(name));
    } else if (at == QLatin1String("foreign link")) {
        QVERIFY(symlink(file, name));
        QVERIFY(giveAway(name));
    } else if (at == QLatin1String("link to foreign file")) {
        // Only the file changes hands; the link made next stays our own, so the refusal must come
        // from the file's owner.
        QVERIFY(giveAway(file));
        QVERIFY(symlink(file, name));
    } else if (at == QLatin1String("link to foreign link")) {
        const QString link = d.filePath(QStringLiteral("link1"));
        QVERIFY(symlink(file, link));
        // Only the middle link is foreign: the file behind it and the link at the name remain our
        // own.
        QVERIFY(giveAway(link));
        QVERIFY(symlink(link, name));
    } else {
        QFAIL(qPrintable(QStringLiteral("no such case: ") + at));
    }

    // A marker no row expects, to show that a refusal leaves the caller's string alone.
    QString found = QStringLiteral("untouched");
    // stat names both a function and a type, so the word struct is needed to mean the type.
    struct ::stat info {};
    QCOMPARE(userFileTarget(lookedAt, found, info), error);
    if (error != 0) {
        QCOMPARE(found, QStringLiteral("untouched"));
        return;
    }
    const QString expected = d.filePath(target);
    // Canonical paths are compared because the found path may be spelled differently, say with
    // "elsewhere/.." in it or through a linked temporary folder. The expected file exists, so a
    // missing one, which gives an empty path, can't match.
    QCOMPARE(QFileInfo(found).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    // info is the file's own, not a link's.
    struct ::stat file2 {};
    // The expected path is the file itself, so lstat describes that file; a link's own data in
    // info would fail the regular-file check below.
    QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &file2), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QVERIFY(sameFile(info, file2));
}

QTEST_GUILESS_MAIN(TestUserFile)
#include "tst_files_userfile.moc"
