#pragma once

// The GIF, JPEG and PNG graphic classes, registered in the graphic-class
// table when the table is first used.

#include "foundation/QVGraphicUtils.h"

class TGIFImage : public TGraphicOf<TGIFImage> {
public:
    static constexpr const char* ClassNameText = "TGIFImage";
    static constexpr const char* ReaderFormatText = "gif";
};

class TJPEGImage : public TGraphicOf<TJPEGImage> {
public:
    static constexpr const char* ClassNameText = "TJPEGImage";
    static constexpr const char* ReaderFormatText = "jpeg";
};

class TPngImage : public TGraphicOf<TPngImage> {
public:
    static constexpr const char* ClassNameText = "TPngImage";
    static constexpr const char* ReaderFormatText = "png";
};

// Registers the three classes for their formats. The graphic-class table
// calls it when it is set up.
void QSGraphicSupportStart();
