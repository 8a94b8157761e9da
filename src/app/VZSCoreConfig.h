#pragma once
// The product's core configuration: its name, version, settings header and
// drag type, and the product values set over the core defaults.

#include "core/settings/UT_ConfigCore.h"

class VZSCoreConfig : public UT_ConfigCore {
public:
    VZSCoreConfig() = default;

    UT_String GetDefaultDrawingLevelName(int index) const override;
    void Init(BoolMap& bools, IntMap& ints, StringMap& strings) override;
    UT_String BuildProductName() const override;
    UT_String BuildProductNameText() const override;
    UT_String BuildProductNameTextForDisplay() const override;
    int GetProductNumber() const override;
    int GetProductNumberMac() const override;
    int GetVersionNumber() const override;
    UT_String GetVersionText() const override;
    UT_String BuildRegistryHeader() const override;
    UT_String Build_DD_MimeType() const override;
};
