// Any bytes given to the binary object-stream reader and to the conversion to
// XML end in an object or a clear error; an object read writes and reads back
// to the same bytes, and the XML written straight from it is the text its
// binary form converts to.

#include "PersistenceTestModel.h"

#include "model/MScoring.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterPersistenceTestModel();
    RegisterMScoringClasses(); // the fixture game in the corpus reaches the game's own classes
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        BinaryToXML(input);
    } catch (const Exception&) {
    }
    TInstantRef<TInstantStreamable> object;
    try {
        object = TInstantRef<TInstantStreamable>::Adopt(
            ReadBytes(input, TInstantStreamFormat::sfBinary));
    } catch (const Exception&) {
        return 0;
    }
    QByteArray first;
    try {
        first = StreamBytes(*object, TInstantStreamFormat::sfBinary);
    } catch (const EInstantStreamError&) {
        return 0; // a value no file can hold (a date outside the calendar)
    }
    // Both ways refuse the same things with the same message (a class nobody
    // registered, a date outside the calendar).
    QByteArray direct, converted;
    try {
        direct = StreamBytes(*object, TInstantStreamFormat::sfXML);
    } catch (const Exception& e) {
        direct = "! " + e.Message().toUtf8();
    }
    try {
        converted = BinaryToXML(first);
    } catch (const Exception& e) {
        converted = "! " + e.Message().toUtf8();
    }
    if (direct != converted)
        std::abort();
    auto again =
        TInstantRef<TInstantStreamable>::Adopt(ReadBytes(first, TInstantStreamFormat::sfBinary));
    if (StreamBytes(*again, TInstantStreamFormat::sfBinary) != first)
        std::abort();
    return 0;
}
