#pragma once
// The picture of one frame of a media element (a scene used as a clip): the
// media frame under that exposure frame, rendered through the media scene's
// default camera at 50 x 50. Drawn anew at every call; a media that cannot be
// loaded, or whose scene has no default camera, gives the plain background.

#include <QPixmap>

class AS_MediaLinkLevelObj;

class DS_MediaThumbnailMgr {
public:
    static constexpr int kSize = 50;

    // colour is 0x00BBGGRR.
    static QPixmap GetPixmap(const AS_MediaLinkLevelObj* media, int frame, unsigned long colour);
};
