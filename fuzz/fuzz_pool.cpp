// SPDX-License-Identifier: GPL-3.0-or-later
// Pool files: the reader and the whole-file check on any bytes, and every
// pool the check accepts opened in the main window and walked through with
// the arrow and answer buttons.
//
// Input: the pool file's bytes, optionally followed by a NUL byte and a
// script: its first byte picks one of the five pools (and so the title
// letter), each further byte one click among the buttons enabled at that
// moment. The reader and the check see the whole input, NUL and script
// included; the open sees only the bytes before the first NUL. Without a
// script the Novice pool is opened and walked by the pool's own first bytes.

#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PoolReaderCheck.h"
#include "platform/MessageBox.h"

#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::fuzz;

namespace {

constexpr int maxClicks = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ensureApplication();
    const bool wholeAccepted = checkReader(input);

    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView pool = nul < 0 ? input : input.first(nul);
    if (!(nul < 0 ? wholeAccepted : checkReader(pool)))
        return 0;
    QByteArrayView script =
        nul < 0 ? pool.first(std::min<qsizetype>(pool.size(), 64)) : input.sliced(nul + 1);

    const PoolEntry& entry =
        poolEntries[nul < 0 || script.isEmpty() ? 0 : static_cast<unsigned char>(script[0]) % 5];
    if (nul >= 0 && !script.isEmpty())
        script = script.sliced(1);
    const PoolArgument argument = splitPoolArgument(QLatin1String(entry.argument));

    Session& s = session();
    TMainForm& form = s.form();
    s.folder.write(QStringLiteral("POOLS/") + argument.fileName, pool.toByteArray());
    MessageBox::clear();
    bool opened = false;
    try {
        opened = form.OpenPool(QLatin1String(entry.argument));
    } catch (const std::exception& error) {
        fail(QStringLiteral("opening an accepted pool raised '%1'")
                 .arg(QString::fromUtf8(error.what())));
    }
    takeFigureReportsOnly("opening the pool");
    require(opened, QStringLiteral("an accepted pool was not opened"));
    require(form.windowTitle() == argument.title,
            QStringLiteral("the caption is '%1'").arg(form.windowTitle()));

    const test::PoolShape shape = test::PoolShape::read(splitPoolText(pool));
    const QString broken = test::checkReview(form, shape);
    require(broken.isEmpty(), QStringLiteral("after the open: ") + broken);
    require(form.QuestionNo == 1 && form.FirstUnanswered == 1,
            QStringLiteral("the open shows question %1").arg(form.QuestionNo));
    walk(form, shape, script, maxClicks);
    return 0;
}
