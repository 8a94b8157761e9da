#pragma once
// Drop targets. A window that takes drops derives from DD_DropReceiver,
// declares the payload types it takes (AddSupportedObject) and attaches
// itself to its widget (ConnectTo with a DD_QtComponent). The receiver's
// native half, a DD_QtDropReceiver made by the constructor, watches the
// widget's drag events and calls DragEnter, DragOver, DragLeave and
// DropObject; it never lets an exception reach the event loop.
//
// CanRenderWith: 0 the receiver never hears of the drag, 1 every leaf of the
// descriptor is exactly of an accepted type, 2 some are only compatible.

#include "document/payloads/DD_DropMode.h"

#include <memory>
#include <vector>

class DD_DragMessage;
class DD_DragObject;
class DD_DragObjectDescriptor;
class DD_DragObjectType;
class DD_NativeDropReceiver;
class QWidget;

// Something drags attach to.
class DD_Component {
public:
    virtual ~DD_Component();
};

// A widget (not owned) as a drag component.
class DD_QtComponent : public DD_Component {
public:
    explicit DD_QtComponent(QWidget* widget) : m_widget(widget) {}
    QWidget* GetWidget() const { return m_widget; }

private:
    QWidget* m_widget;
};

class DD_DropReceiver {
public:
    DD_DropReceiver();
    DD_DropReceiver(const DD_DropReceiver&) = delete;
    DD_DropReceiver& operator=(const DD_DropReceiver&) = delete;
    virtual ~DD_DropReceiver();

    // Copy and move allowed, link not.
    virtual DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor);
    virtual DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor);
    virtual void DragLeave();
    // False: nothing taken.
    virtual bool DropObject(const DD_DropMode& mode, DD_DragObject& object);
    virtual int CanRenderWith(const DD_DragObjectDescriptor& descriptor) const;
    // Whether template files dragged in from another program reach this
    // receiver; other receivers see only the images of such a drag.
    virtual bool TakesOutsideTemplates() const { return false; }

    // Appends a type (not owned) to the accepted list.
    void AddSupportedObject(const DD_DragObjectType& type);
    const std::vector<const DD_DragObjectType*>& GetSupportedObjects() const { return m_supported; }
    // Forwards to the native receiver.
    void ConnectTo(const DD_Component& component);
    DD_NativeDropReceiver* GetNativeReceiver() const { return m_native.get(); }

    // The walk behind CanRenderWith: adds the descriptor's leaves to the counters.
    void CountRenderObject(const DD_DragObjectDescriptor& descriptor, int& compatible, int& exact, int& total) const;

private:
    std::vector<const DD_DragObjectType*> m_supported;
    std::unique_ptr<DD_NativeDropReceiver> m_native;
};

// The platform half of a receiver.
class DD_NativeDropReceiver {
public:
    explicit DD_NativeDropReceiver(DD_DropReceiver& receiver) : m_receiver(receiver) {}
    DD_NativeDropReceiver(const DD_NativeDropReceiver&) = delete;
    DD_NativeDropReceiver& operator=(const DD_NativeDropReceiver&) = delete;
    virtual ~DD_NativeDropReceiver();
    virtual void ConnectTo(const DD_Component& component) = 0;

    DD_DropReceiver& GetReceiver() const { return m_receiver; }

private:
    DD_DropReceiver& m_receiver;
};
