/*
 * Defines the destructor and the shared factory pointer, which starts out null.
 */
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"

SP_PickableLevelObjFactoryInterface* SP_PickableLevelObjFactoryInterface::_instance = nullptr;

SP_PickableLevelObjFactoryInterface::~SP_PickableLevelObjFactoryInterface() = default;
