#include "timeline/base/TL_CommandHandlerQT.h"
#include "timeline/base/TL_TimelineMapper.h"

#include "gui/commands/GUT_CommandRouter.h"

TL_IndexMapper::~TL_IndexMapper() = default;

TL_CommandHandlerQT::TL_CommandHandlerQT(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TimeLine"));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

TL_CommandHandlerQT::~TL_CommandHandlerQT() = default;
