/*
 * Keeps three process-wide maps that tie a 16-bit id to a factory, and a class's type name and
 * registered name to that id. RegisterClassInfo fills them; loading then goes from a stored id to
 * a factory through GetPersistentType, while saving goes from an object's typeid to its id through
 * MarkInstance. The maps take no lock, so registration must not overlap with look-ups on another
 * thread.
 */
#include "core/store/CPersistentType.h"

#include "core/store/CPersistentStore.h"

#include <map>
#include <string>

namespace {

// Function-local statics: built on first use, whatever the order in which the
// registering files are initialised.
std::map<unsigned short, CPersistentTypeBase*>& factories()
{
    static std::map<unsigned short, CPersistentTypeBase*> map;
    return map;
}

std::map<std::string, unsigned short>& idsByType()
{
    static std::map<std::string, unsigned short> map;
    return map;
}

std::map<std::string, unsigned short>& idsByName()
{
    static std::map<std::string, unsigned short> map;
    return map;
}

} // namespace

void CTypeInfoRepository::RegisterClassInfo(const char* name, unsigned short id, const std::type_info& type,
                                            CPersistentTypeBase* factory)
{
    // The three insertions decide separately: a second class registered under 121 would leave the
    // first factory in place but still map its own type to 121, so ids must be unique.
    factories().try_emplace(id, factory);
    idsByType().try_emplace(type.name(), id);
    if (name)
        idsByName().try_emplace(name, id);
}

CPersistentTypeBase* CTypeInfoRepository::GetPersistentType(CPersistentStore& store)
{
    unsigned short id = 0;
    store >> id;
    if (CPersistentTypeBase* type = FindType(id))
        return type;
    for (int i = 0; i < 10; ++i) {
        unsigned char skipped = 0;
        store >> skipped;
    }
    return nullptr;
}

bool CTypeInfoRepository::MarkInstance(CPersistentStore& store, const CPersistentObjBase* object)
{
    unsigned short id = 0;
    // The look-up comes before the write, so a failure leaves the stream untouched.
    if (!FindTypeId(typeid(*object), id))
        return false;
    store << id;
    return true;
}

bool CTypeInfoRepository::VerifyInstance(CPersistentStore& store, CPersistentObjBase* object)
{
    unsigned short stored = 0;
    // Read before the look-up, so the two bytes are consumed whatever the result.
    store >> stored;
    unsigned short id = 0;
    return FindTypeId(typeid(*object), id) && id == stored;
}

CPersistentTypeBase* CTypeInfoRepository::FindType(unsigned short id)
{
    auto it = factories().find(id);
    return it == factories().end() ? nullptr : it->second;
}

bool CTypeInfoRepository::FindTypeId(const std::type_info& type, unsigned short& id)
{
    // Keyed by the text of the type name, not by the address of the type_info object.
    auto it = idsByType().find(type.name());
    if (it == idsByType().end())
        return false;
    id = it->second;
    return true;
}

bool CTypeInfoRepository::FindTypeIdByName(const char* name, unsigned short& id)
{
    // A std::string key cannot be built from a null pointer.
    if (!name)
        return false;
    auto it = idsByName().find(name);
    if (it == idsByName().end())
        return false;
    id = it->second;
    return true;
}

std::vector<unsigned short> CTypeInfoRepository::RegisteredIds()
{
    std::vector<unsigned short> ids;
    for (const auto& [id, factory] : factories())
        ids.push_back(id);
    return ids;
}
