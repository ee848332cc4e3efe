// Any text given to the XML reader ends in an object or a clear error; an
// object read writes and reads back to the same XML, and the XML written
// straight from it is the text its binary form converts to.

#include "PersistenceTestModel.h"

#include "model/MScoring.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterPersistenceTestModel();
    RegisterMScoringClasses(); // the fixture game in the corpus reaches the game's own classes
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TInstantRef<TInstantStreamable> object;
    try {
        object =
            TInstantRef<TInstantStreamable>::Adopt(ReadBytes(input, TInstantStreamFormat::sfXML));
    } catch (const Exception&) {
        return 0;
    }
    QByteArray first;
    try {
        first = StreamBytes(*object, TInstantStreamFormat::sfXML);
    } catch (const EInstantStreamError&) {
        return 0; // a value no file can hold (a date outside the calendar)
    }
    if (BinaryToXML(StreamBytes(*object, TInstantStreamFormat::sfBinary)) != first)
        std::abort();
    auto again =
        TInstantRef<TInstantStreamable>::Adopt(ReadBytes(first, TInstantStreamFormat::sfXML));
    if (StreamBytes(*again, TInstantStreamFormat::sfXML) != first)
        std::abort();
    return 0;
}
