// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/SamplePool.h"

#include <QCryptographicHash>

namespace vel {

bool isShippedSamplePool(QByteArrayView bytes) {
    // The SHA-256 of resources/pools/NOVICE.TST, taken when the build is
    // configured.
    static const QByteArray sample = QByteArray::fromHex(VELMORA_SAMPLE_POOL_SHA256);
    if (bytes.size() != shippedSamplePoolSize())
        return false;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) == sample;
}

qint64 shippedSamplePoolSize() {
    return VELMORA_SAMPLE_POOL_SIZE;
}

} // namespace vel
