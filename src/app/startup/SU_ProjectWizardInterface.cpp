/*
 * Default page steps that build and fill nothing; the empty reject() keeps a dismissal from
 * reaching the base class.
 */
#include "app/startup/SU_ProjectWizardInterface.h"

SU_ProjectWizardInterface::SU_ProjectWizardInterface(QWidget* parent) : WM_NestedDialog(parent, nullptr, false, {}) {}

SU_ProjectWizardInterface::~SU_ProjectWizardInterface() = default;

void SU_ProjectWizardInterface::FinishCreate() {}

void SU_ProjectWizardInterface::InitializeContents(const VZS_RecentFileList&) {}

void SU_ProjectWizardInterface::reject() {}
