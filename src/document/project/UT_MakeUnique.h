#pragma once
// UT_MakeUnique: a free name from a wanted one, given an object and its
// member that tells whether a name is taken. A taken name ending in a space
// and a non-zero number counts on from that number ("Element 2" becomes
// "Element 3"); "1" becomes the first free number; any other taken name
// gets " 2", " 3", and so on.

#include "core/strings/UT_String.h"

template <class T>
class UT_MakeUnique {
public:
    using Taken = bool (T::*)(const UT_String&) const;

    UT_MakeUnique(const T* object, Taken taken) : m_object(object), m_taken(taken) {}

    UT_String MakeUnique(const UT_String& name) const
    {
        if (!taken(name))
            return name;
        const size_t space = name.rfind(static_cast<unsigned short>(' '));
        if (space != UT_String::npos) {
            const UT_String tail = name.substr(space + 1);
            const int n = UT_W2Int(tail);
            if (n != 0 && isNumber(tail))
                return InternalUniqueName(name.substr(0, space), n + 1);
        }
        if (name == "1")
            return InternalUniqueNumName(1);
        return InternalUniqueName(name, 2);
    }

    // The first free "<stem> <k>" from k = from on.
    UT_String InternalUniqueName(const UT_String& stem, int from) const
    {
        for (long long k = from;; ++k) {
            const UT_String candidate = UT_FormatMessage("%S %qd", stem.c_str(), k);
            if (!taken(candidate))
                return candidate;
        }
    }
    // The first free "<k>" from k = from on.
    UT_String InternalUniqueNumName(int from) const
    {
        for (long long k = from;; ++k) {
            const UT_String candidate = UT_FormatMessage("%qd", k);
            if (!taken(candidate))
                return candidate;
        }
    }

private:
    bool taken(const UT_String& name) const { return (m_object->*m_taken)(name); }
    // Decimal digits only, at most nine of them (so counting on cannot
    // overflow): "x", "2b" or "-3" are words, not numbers.
    static bool isNumber(const UT_String& text)
    {
        if (text.empty() || text.size() > 9)
            return false;
        for (unsigned short c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    }

    const T* m_object;
    Taken m_taken;
};
