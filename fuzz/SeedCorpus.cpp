// Writes the starting corpus of the fuzz targets into the folder given: the golden
// files of the test model and the fixture game, in the form each target reads.

#include "PersistenceTestModel.h"

#include "model/MScoring.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Opens the file under the fixtures folder fixed at build time and throws EFOpenError with the
// full path when it cannot be opened.
QByteArray ReadAll(const QString& relative) {
    QFile f(QStringLiteral(COURTNOTE_FIXTURES_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(f.fileName()));
    return f.readAll();
}

// Creates any missing parent folders, then replaces the file; a failed open or a short write
// throws EWriteError.
void WriteAll(const QDir& root, const QString& relative, const QByteArray& bytes) {
    const QString name = root.filePath(relative);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\"").arg(name));
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted; a wrong count exits with 2, apart from the 1 of a failed
    // read or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    try {
        const QDir root(QString::fromLocal8Bit(argv[1]));
        RegisterPersistenceTestModel();
        const QByteArray gameXML = ReadAll("model/fixture.cngame");
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        // The fixture game is loaded from its XML and saved again as binary, so the binary and XML
        // seeds hold the same game.
        game->LoadFromBytes(gameXML);
        const QByteArray gameBinary = game->SaveToBinaryBytes();

        // Seeds go into one subfolder per fuzz target.
        WriteAll(root, "fuzz_instant_binary/full.bin", ReadAll("persistence/full.bin"));
        WriteAll(root, "fuzz_instant_binary/game.bin", gameBinary);
        WriteAll(root, "fuzz_instant_xml/full.xml", ReadAll("persistence/full.xml"));
        WriteAll(root, "fuzz_instant_xml/game.xml", gameXML);

        // The first byte chooses the class: 0 game, 1 team, 2 rules.
        const struct {
            const char* name;
            char choice;
            const TQVInstantObject* object;
        } roots[] = {
            {"game", 0, game.get()},
            {"team", 1, game->Team()},
            {"rules", 2, game->Scoring_Rules()},
        };
        for (const auto& r : roots) {
            // Each seed is this one selector byte followed by the object's saved bytes; team and
            // rules are taken from the loaded game.
            const QByteArray choice(1, r.choice);
            WriteAll(root, QStringLiteral("fuzz_game_files/%1.xml").arg(r.name),
                     choice + r.object->SaveToXMLBytes(true));
            WriteAll(root, QStringLiteral("fuzz_game_files/%1.bin").arg(r.name),
                     choice + r.object->SaveToBinaryBytes());
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
