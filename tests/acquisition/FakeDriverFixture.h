#pragma once
// A device manager with the steerable test driver plug-in loaded (from the
// build's plug-in folder by absolute path), and helpers that command it.
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_DeviceManagerSocket.h"
#include "acquisition/devices/IMA_Session.h"
#include "app/shell/BAPP_Application.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

class FakeDriverFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BAPP_Application::setupMainThread();
        manager = std::make_unique<IMA_DeviceManager>(true);
        ASSERT_TRUE(manager->addDriver(QStringLiteral(VZ_TEST_FAKE_DRIVER)));
        ASSERT_EQ(manager->drivers().size(), 1);
        driver = manager->drivers().front();
    }
    void TearDown() override
    {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One property change carrying the commands, in order.
    static void Command(IMA_ObjectInterface* object, std::initializer_list<std::pair<const char*, QVariant>> commands)
    {
        IMA_ParametersImpl in;
        IMA_ParametersImpl out;
        unsigned i = 0;
        for (const auto& [name, value] : commands) {
            in.setString(IMA_KEY_PROPERTIES, name, i++);
            in.setValue(name, value, 0);
        }
        object->changeProperties(&in, &out);
    }
    // Handles what the plug-in's threads posted so far.
    void Deliver() { QCoreApplication::sendPostedEvents(manager->socket(), 0); }

    IMA_Device* Announce(const QString& id, const QString& type = QStringLiteral("scanner"))
    {
        Command(driver->interfacePtr(), {{"announce", id + "|Device " + id + "|" + type}});
        Deliver();
        return manager->deviceForID(id);
    }
    int Live(const char* what) const { return driver->driverProperty(QString::fromLatin1(what)).toInt(); }

    std::unique_ptr<IMA_DeviceManager> manager;
    IMA_DeviceDriver* driver = nullptr;
};
