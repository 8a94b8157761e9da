/*
 * Joins a description and its picture, checking both without refusing either.
 */
#include "webmessages/WM_WebMessage.h"

#include "webmessages/WM_Check.h"

WM_WebMessage::WM_WebMessage() = default;

WM_WebMessage::WM_WebMessage(const WM_WebMessageData& info, const QPixmap& image) : _info(info), _image(image)
{
    WM_ASSERT(!_image.isNull());
    WM_ASSERT(_info.isValid());
}

WM_WebMessage::~WM_WebMessage() = default;
