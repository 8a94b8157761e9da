#pragma once
// A web message: its description and its image. The loader fills both in
// place through info() and image().

#include "webmessages/WM_WebMessageData.h"

#include <QPixmap>

class WM_WebMessage {
public:
    WM_WebMessage();
    // Built even from a null image or an invalid description (after a check line).
    WM_WebMessage(const WM_WebMessageData& info, const QPixmap& image);
    WM_WebMessage(const WM_WebMessage&) = default;
    WM_WebMessage& operator=(const WM_WebMessage&) = default;
    virtual ~WM_WebMessage();

    WM_WebMessageData* info() { return &_info; }
    const WM_WebMessageData* info() const { return &_info; }
    QPixmap* image() { return &_image; }
    const QPixmap* image() const { return &_image; }

private:
    WM_WebMessageData _info;
    QPixmap _image;
};
