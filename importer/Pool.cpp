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

QString poolFileName(QChar letter) {
    switch (letter.unicode()) {
    case u'N':
        return QStringLiteral("NOVICE.TST");
    case u'T':
        return QStringLiteral("TECH.TST");
    case u'G':
        return QStringLiteral("GENERAL.TST");
    case u'A':
        return QStringLiteral("ADVANCED.TST");
    case u'E':
        return QStringLiteral("EXTRA.TST");
    default:
        return QString();
    }
}

QString poolName(QChar letter) {
    switch (letter.unicode()) {
    case u'N':
        return QStringLiteral("Novice");
    case u'T':
        return QStringLiteral("Technician");
    case u'G':
        return QStringLiteral("General");
    case u'A':
        return QStringLiteral("Advanced");
    case u'E':
        return QStringLiteral("Extra");
    default:
        return QString();
    }
}

} // namespace vel::importer
