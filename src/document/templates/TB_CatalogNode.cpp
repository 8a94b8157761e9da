#include "document/templates/TB_CatalogNode.h"

TB_RightListCtrlIntr::~TB_RightListCtrlIntr() = default;
TB_LeftTreeCtrlIntr::~TB_LeftTreeCtrlIntr() = default;
