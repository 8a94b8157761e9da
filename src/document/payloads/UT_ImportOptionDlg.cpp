#include "document/payloads/UT_ImportOptionDlg.h"

#include <utility>

UT_ImportOptionDlg::~UT_ImportOptionDlg() = default;

namespace {

UT_ImportOptionDlg::Maker& installedMaker()
{
    static UT_ImportOptionDlg::Maker maker;
    return maker;
}

} // namespace

void UT_ImportOptionDlg::Install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<UT_ImportOptionDlg> UT_ImportOptionDlg::Make(int kinds, QWidget* parent)
{
    const Maker& maker = installedMaker();
    return maker ? maker(kinds, parent) : nullptr;
}
