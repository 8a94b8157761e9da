#pragma once
// A small core configuration for the core tests, which cannot see the
// product's own configuration class.
#include "core/settings/UT_ConfigCore.h"

class TestCoreConfig : public UT_ConfigCore {
public:
    static inline int destroyed = 0;
    ~TestCoreConfig() override { ++destroyed; }

    UT_String BuildProductName() const override { return BuildProductNameText() + " " + GetVersionText(); }
    UT_String BuildProductNameText() const override { return UT_String("Test Product"); }
    UT_String BuildProductNameTextForDisplay() const override { return BuildProductName(); }
    int GetProductNumber() const override { return 7; }
    int GetVersionNumber() const override { return 12; }
    UT_String GetVersionText() const override { return UT_String("1.2"); }
    UT_String BuildRegistryHeader() const override { return UT_String("Test\\Header\\"); }
    UT_String Build_DD_MimeType() const override { return UT_String("application/test.dd"); }
};

// Registers a fresh test configuration (the base defaults) when none is there.
inline void EnsureTestCoreConfig()
{
    if (!UT_Config<UT_ConfigCore>::GetInstance())
        UT_Config<UT_ConfigCore>::Register(new TestCoreConfig);
}
