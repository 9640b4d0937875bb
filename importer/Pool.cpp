#include "importer/Pool.h"

namespace vel::importer {

int Pool::questionCount() const {
    int n = 0;
    for (const Subelement& s : subelements) {
        for (const Group& g : s.groups)
            n += int(g.questions.size());
    }
    return n;
}

int Pool::groupCount() const {
    int n = 0;
    for (const Subelement& s : subelements)
        n += int(s.groups.size());
    return n;
}

namespace {

// The five pools by their title letter.
struct PoolNames {
    char16_t letter;
    const char* file;
    const char* name;
};
constexpr PoolNames pools[] = {
    {u'N', "NOVICE.TST", "Novice"},   {u'T', "TECH.TST", "Technician"},
    {u'G', "GENERAL.TST", "General"}, {u'A', "ADVANCED.TST", "Advanced"},
    {u'E', "EXTRA.TST", "Extra"},
};

const PoolNames* poolOf(QChar letter) {
    for (const PoolNames& pool : pools) {
        if (pool.letter == letter.unicode())
            return &pool;
    }
    return nullptr;
}

} // namespace

QString poolFileName(QChar letter) {
    const PoolNames* pool = poolOf(letter);
    return pool ? QLatin1String(pool->file) : QString();
}

QString poolName(QChar letter) {
    const PoolNames* pool = poolOf(letter);
    return pool ? QLatin1String(pool->name) : QString();
}

} // namespace vel::importer
