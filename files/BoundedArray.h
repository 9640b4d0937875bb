// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed-size table indexed from Lo to Hi whose every access is checked: an
// index outside the bounds raises RangeError instead of touching memory
// outside the table.

#include "files/Exceptions.h"

#include <array>

namespace vel {

[[noreturn]] void raiseRangeError();

template <typename T, int Lo, int Hi> class BoundedArray {
    static_assert(Lo <= Hi);

public:
    static constexpr int low = Lo;
    static constexpr int high = Hi;

    T& operator[](int i) {
        check(i);
        return m_items[static_cast<size_t>(i - Lo)];
    }
    const T& operator[](int i) const {
        check(i);
        return m_items[static_cast<size_t>(i - Lo)];
    }
    void fill(const T& value) { m_items.fill(value); }

private:
    static void check(int i) {
        if (i < Lo || i > Hi)
            raiseRangeError();
    }
    std::array<T, Hi - Lo + 1> m_items{};
};

} // namespace vel
