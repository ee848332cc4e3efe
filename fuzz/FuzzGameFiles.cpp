// Any bytes given to the program's loaders of game, team and rules files end
// in a loaded object or a clear error, as when the user opens a file: its XML
// form first, its binary form when that fails. What loads can be saved, and
// its saved form loads back to the same bytes.
//
// The first byte chooses the class: 0 game, 1 team, 2 rules, 3 all three.

#include "model/MScoring.h"

#include <cstdint>
#include <cstdlib>

namespace {

// What a save writes, without the time stamp of the moment: the game works
// out its derived values first, as its save does.
template <class T> QByteArray Saved(T& object) {
    if constexpr (requires { object.RecalcDerivedValues(); })
        object.RecalcDerivedValues();
    return object.SaveToXMLBytes(true);
}

template <class T> void LoadAndSave(const QByteArray& input) {
    TInstantRef<T> object = CreateCNObject<T>();
    bool fromText = true;
    try {
        object->LoadFromBytes(input, TInstantStreamFormat::sfXML);
    } catch (const Exception&) {
        try {
            object->LoadFromBytes(input, TInstantStreamFormat::sfBinary);
            fromText = false;
        } catch (const Exception&) {
            return;
        }
    }
    // A file that opened must save, and what it saved must open again: an
    // error here escapes and ends the run.
    QByteArray saved = Saved(*object);
    auto reloaded = [](const QByteArray& bytes) {
        TInstantRef<T> again = CreateCNObject<T>();
        again->LoadFromBytes(bytes, TInstantStreamFormat::sfXML);
        return Saved(*again);
    };
    // The first save of a binary file may cut its values to what the text
    // holds (a stamp to the millisecond, so one a hair from zero is then left
    // out as the default); from then on the text saves as it stands.
    if (!fromText)
        saved = reloaded(saved);
    if (reloaded(saved) != saved)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const unsigned choice = data[0] % 4;
    if (choice == 0 || choice == 3)
        LoadAndSave<TCNGame>(input);
    if (choice == 1 || choice == 3)
        LoadAndSave<TCNTeam>(input);
    if (choice == 2 || choice == 3)
        LoadAndSave<TCNScoring>(input);
    return 0;
}
