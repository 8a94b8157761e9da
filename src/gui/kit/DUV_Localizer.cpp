/*
 * Keeps one replaceable localizer for the process: the base methods echo their argument, and the
 * instance is created on demand or swapped by registration.
 */
#include "gui/kit/DUV_Localizer.h"

DUV_Localizer* DUV_Localizer::_instance = nullptr;

DUV_Localizer::~DUV_Localizer() = default;

QString DUV_Localizer::GetString(const QString& text) const { return text; }
QString DUV_Localizer::GetResourcePath(const QString& name) const { return name; }
QString DUV_Localizer::GetHelpString(const QString& key) const { return key; }

void DUV_Localizer::Register(DUV_Localizer* localizer)
{
    if (localizer == _instance)
        return;
    // The pointer is switched first, so the old destructor never finds itself registered.
    DUV_Localizer* old = _instance;
    _instance = localizer;
    delete old;
}

DUV_Localizer* DUV_Localizer::Instance()
{
    if (!_instance)
        _instance = new DUV_Localizer;
    return _instance;
}
