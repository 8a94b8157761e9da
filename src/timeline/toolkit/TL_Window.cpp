/*
 * Gives the platform side do-nothing defaults and keeps one owned implementation per window,
 * deleted when it is replaced or the window goes.
 */
#include "timeline/toolkit/TL_Window.h"

TL_WindowImplementation::~TL_WindowImplementation() = default;
void TL_WindowImplementation::CreateNativeWindow() {}
void* TL_WindowImplementation::GetNativeWindow() { return nullptr; }
void TL_WindowImplementation::SetParentNativeWindow(void*) {}

TL_Window::~TL_Window()
{
    delete m_implementation;
}

void TL_Window::SetImplementation(TL_WindowImplementation* implementation)
{
    // Without this test the delete below would free the very object about to be stored.
    if (implementation == m_implementation)
        return;
    delete m_implementation;
    m_implementation = implementation;
}

void TL_Window::Create()
{
    if (m_implementation)
        m_implementation->CreateNativeWindow();
}
