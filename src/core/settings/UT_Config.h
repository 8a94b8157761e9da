#pragma once
// The configuration registry: one per configuration kind T (core, GUI, user
// strings). It owns the one registered T and the three maps that T fills once
// in its Init. Product-dependent values are read here by numbered key instead
// of being constants in the code.
//
// A key that no Init set reads as true (bool), 0 (int) or an empty string.

#include "core/strings/UT_String.h"

#include <map>
#include <memory>

template <class T>
class UT_Config {
public:
    using BoolMap = std::map<typename T::BoolConfig_t, bool>;
    using IntMap = std::map<typename T::IntConfig_t, int>;
    using StringMap = std::map<typename T::StringConfig_t, UT_String>;

    // Takes ownership of config (the previous object is deleted), then lets it
    // fill the maps. The maps are not emptied first: keys only an earlier
    // registration set keep their values.
    static void Register(T* config)
    {
        if (config != _instance.get())
            _instance.reset(config);
        if (_instance)
            _instance->Init(_boolConfigs, _intConfigs, _stringConfigs);
    }

    static T* GetInstance() { return _instance.get(); }

    static bool GetConfig(typename T::BoolConfig_t key)
    {
        auto it = _boolConfigs.find(key);
        return it == _boolConfigs.end() ? true : it->second;
    }
    static int GetConfig(typename T::IntConfig_t key)
    {
        auto it = _intConfigs.find(key);
        return it == _intConfigs.end() ? 0 : it->second;
    }
    static UT_String GetConfig(typename T::StringConfig_t key)
    {
        auto it = _stringConfigs.find(key);
        return it == _stringConfigs.end() ? UT_String() : it->second;
    }

    static std::unique_ptr<T> _instance;
    static BoolMap _boolConfigs;
    static IntMap _intConfigs;
    static StringMap _stringConfigs;
};

// The kinds of the core library are instantiated once, in the core library
// (see the "extern template" line under each kind), so that the program and
// every library share one registry per kind.
template <class T>
std::unique_ptr<T> UT_Config<T>::_instance;
template <class T>
typename UT_Config<T>::BoolMap UT_Config<T>::_boolConfigs;
template <class T>
typename UT_Config<T>::IntMap UT_Config<T>::_intConfigs;
template <class T>
typename UT_Config<T>::StringMap UT_Config<T>::_stringConfigs;
