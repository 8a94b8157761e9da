#pragma once
// The base of the timeline's command handler: the action target "TimeLine",
// registered with the command router so that actions naming that target
// reach it.

#include <QObject>

class TL_CommandHandlerQT : public QObject {
public:
    explicit TL_CommandHandlerQT(QObject* parent = nullptr);
    ~TL_CommandHandlerQT() override;
};
