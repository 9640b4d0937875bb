// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five question pools: their menu arguments, files, titles, title
// letters and review-file letters, and the order in which they are looked
// for at start-up. The program and the importer both name pools from here.

#include <array>
#include <QString>

namespace vel {

struct PoolEntry {
    const char* item;       // the File menu item's name, "Novice1"
    const char* caption;    // its caption, "&Novice"
    const char* argument;   // the menu argument: file name and title run together
    const char* discovered; // the name tested at start-up, below the program's folder
    // The examination element of the class today, "Element 2", or nullptr
    // for a class no longer examined. The window's titles keep the element
    // numbers of their time (Technician was Element 3A); the tools beside
    // the window name the pools by today's.
    const char* elementToday;
};

// In menu order, the lowest licence class first.
inline constexpr std::array<PoolEntry, 5> poolEntries{{
    {"Novice1", "&Novice", "NOVICE.TSTNovice - Element 2", "pools/novice.tst", nullptr},
    {"Technician1", "&Technician", "TECH.TSTTechnician - Element 3A", "pools/tech.tst",
     "Element 2"},
    {"General1", "&General", "GENERAL.TSTGeneral - Element 3B", "pools/general.tst", "Element 3"},
    {"Advanced1", "&Advanced", "ADVANCED.TSTAdvanced - Element 4A", "pools/advanced.tst", nullptr},
    {"Extra1", "&Extra", "EXTRA.TSTExtra - Element 4B", "pools/extra.tst", "Element 4"},
}};

// A menu argument split at its first "TST": the pool file name up to and
// including that "TST", and the window title after it.
struct PoolArgument {
    QString fileName;
    QString title;
};
PoolArgument splitPoolArgument(const QString& argument);

// The title letter of a pool, which selects its figure phrases: the first
// character of its window title ("N" of "Novice - Element 2"); none for an
// empty title.
QChar poolTitleLetter(const QString& title);

// The letters that name a pool's review file ("review.Nov"): the first
// three of its title or of its file name, which match without regard to
// case.
QString reviewLetters(const QString& titleOrFileName);

// The pool of a title letter (N, T, G, A or E), or nullptr for another.
const PoolEntry* poolOfLetter(QChar letter);
// The pool file of a title letter ("TECH.TST") and the pool's name, its
// title up to the element ("Technician"); empty for another letter.
QString poolFileName(QChar letter);
QString poolName(QChar letter);
// The name of a file kept beside a pool file: its name with the extension
// given in place of its own ("TECH.TST", "FCC" -> "TECH.FCC").
QString besidePoolFileName(const QString& poolFileName, const QString& extension);
// The pool's name with today's element, as the tools beside the window name
// it: "Technician (Element 2)"; the name alone for a class no longer
// examined ("Novice"); empty for another letter.
QString poolNameToday(QChar letter);

} // namespace vel
