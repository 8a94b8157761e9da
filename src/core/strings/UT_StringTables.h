#pragma once
// The localised string tables: "<table>.strings" files in the resource folder,
// found through the bundle's localisation look-up. Each line of a table reads
//     "key" = "text";
// in UTF-8, with C escapes (\" \\ \n \t \uXXXX) and /* */ or // comments.

#include "core/strings/UT_String.h"

#include <map>
#include <mutex>
#include <string>

class UT_StringTables {
public:
    static UT_StringTables& Instance();

    // The text of key in table; false when the table or the key is absent.
    bool Lookup(const std::string& table, const UT_String& key, UT_String& text);

    // Forgets every loaded table (after the resource folder or language changed).
    void Reset();

    // Parses the text of one table file; malformed lines are skipped.
    static std::map<UT_String, UT_String> Parse(const std::string& content);

private:
    std::mutex m_mutex;
    std::map<std::string, std::map<UT_String, UT_String>> m_tables;
};
