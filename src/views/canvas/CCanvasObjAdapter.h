#pragma once
// Puts any object's drawing into a view's overlay list without the object
// being a canvas object: the adapter draws the object (or calls one of its
// drawing members) and owns nothing. A null object draws nothing.

#include "render/CCanvas.h"

class CGraphicOps;

// Draws the object through its own Draw(CGraphicOps&).
template <class T>
class CCanvasObjAdapter : public CCanvasObj {
public:
    explicit CCanvasObjAdapter(T* object) : m_object(object) {}
    void Draw(CGraphicOps& ops) override
    {
        if (m_object)
            m_object->Draw(ops);
    }
    T* GetObject() const { return m_object; }

private:
    T* m_object; // not owned
};

// Draws the object through one member taking the render context.
template <class T>
class CCanvasObjFunctionAdapter : public CCanvasObj {
public:
    using Function = void (T::*)(CGraphicOps&);
    CCanvasObjFunctionAdapter(T* object, Function function) : m_object(object), m_function(function) {}
    void Draw(CGraphicOps& ops) override
    {
        if (m_object && m_function)
            (m_object->*m_function)(ops);
    }
    T* GetObject() const { return m_object; }
    Function GetFunction() const { return m_function; }

private:
    T* m_object; // not owned
    Function m_function;
};
