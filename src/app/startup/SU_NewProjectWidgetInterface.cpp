/*
 * Empty defaults for the optional steps of a new-project form, so an implementation overrides only
 * those it has work for.
 */
#include "app/startup/SU_NewProjectWidgetInterface.h"

SU_NewProjectWidgetInterface::SU_NewProjectWidgetInterface(QWidget* parent) : QWidget(parent) {}

SU_NewProjectWidgetInterface::~SU_NewProjectWidgetInterface() = default;

void SU_NewProjectWidgetInterface::FinishCreate(bool, bool) {}

void SU_NewProjectWidgetInterface::InitializeContents() {}

void SU_NewProjectWidgetInterface::SavePresetSettings() const {}
