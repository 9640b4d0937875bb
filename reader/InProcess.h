// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's work done in the calling process, for the fuzz targets and
// the tests whose subject is not the reader process: an input read and its
// pictures decoded and fitted as velmora-import-reader gives them back, and
// a picture file read the same way, without a process, its limits or its
// filter of system calls. velmora-import never reads so.

#include "importer/Import.h"

namespace vel::importer {

const InProcessReading& inProcessReading();

} // namespace vel::importer
