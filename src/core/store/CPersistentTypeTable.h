#pragma once
// The fixed table of stored type ids: the 16-bit id every file holds in
// front of a tagged record, the name the class registers with, and the class.
// It is part of every file format; an id is never reused. Tests of each
// subsystem walk it to prove that the classes they link are registered.

#include <vector>

struct DB_PersistentTypeEntry {
    unsigned short id;
    const char* name;      // null: the class registers without a name
    const char* className;
};

const std::vector<DB_PersistentTypeEntry>& DB_PersistentTypeTable();
