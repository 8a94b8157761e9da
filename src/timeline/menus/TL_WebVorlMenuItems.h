#pragma once
// The items of the timeline's context menus, made once with the binding: one
// entry per application action id and the submenus built from them. A menu
// the panel asks for lists these items (never copies), so the checked state
// an item carries lasts between menus.

#include "timeline/toolkit/TL_Menu.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TL_WebVorlMenuItems {
public:
    TL_WebVorlMenuItems();
    TL_WebVorlMenuItems(const TL_WebVorlMenuItems&) = delete;
    TL_WebVorlMenuItems& operator=(const TL_WebVorlMenuItems&) = delete;
    ~TL_WebVorlMenuItems();

    // The item of an action id (made on first request, then the same one).
    TL_SimpleMenuItem& Item(const char* actionId);
    // The second item of the edit actions that appear twice.
    TL_SimpleMenuItem& SecondItem(const char* actionId);

    TL_Menu& New() { return *m_new; }
    TL_Menu& Arrange() { return *m_arrange; }
    TL_Menu& Display() { return *m_display; }
    // The display submenu of an empty selection.
    TL_Menu& DisplayWithoutSelection() { return *m_displayNone; }
    TL_Menu& Lock() { return *m_lock; }
    TL_Menu& ImportImages() { return *m_importImages; }
    TL_Menu& ImportAndVectorize() { return *m_importVectorize; }
    TL_Menu& Exposure() { return *m_exposure; }
    TL_Menu& AnnotationElements() { return *m_annotation; }

    static const TL_MenuItem& Separator() { return TL_MenuSeparator::GetGlobalInstance(); }

    // The action ids of the items made so far, in id order (each once).
    std::vector<std::string> GetActionIds() const;

private:
    // A submenu titled (translated) holding the ids in order; "-" is a separator.
    std::unique_ptr<TL_Menu> makeMenu(const char* title, const std::vector<const char*>& ids);

    std::map<std::string, std::unique_ptr<TL_SimpleMenuItem>> m_items;
    std::map<std::string, std::unique_ptr<TL_SimpleMenuItem>> m_second;
    std::unique_ptr<TL_Menu> m_new;
    std::unique_ptr<TL_Menu> m_arrange;
    std::unique_ptr<TL_Menu> m_display;
    std::unique_ptr<TL_Menu> m_displayNone;
    std::unique_ptr<TL_Menu> m_lock;
    std::unique_ptr<TL_Menu> m_importImages;
    std::unique_ptr<TL_Menu> m_importVectorize;
    std::unique_ptr<TL_Menu> m_exposure;
    std::unique_ptr<TL_Menu> m_annotation;
};
