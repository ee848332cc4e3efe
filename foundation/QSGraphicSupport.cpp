/*
 * Binds the GIF, JPEG and PNG formats to their graphic classes in the graphic-class table.
 */
#include "foundation/QSGraphicSupport.h"

void QSGraphicSupportStart() {
    RegisterGraphicClass(pfGIF, TGIFImage::StaticClass());
    RegisterGraphicClass(pfJPEG, TJPEGImage::StaticClass());
    RegisterGraphicClass(pfPNG, TPngImage::StaticClass());
}
