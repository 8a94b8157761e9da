#include "document/payloads/UT_ImportOptionDlg.h"

UT_ImportOptionDlg::~UT_ImportOptionDlg() = default;
