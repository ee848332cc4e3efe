// The xlsx template engine on any bytes as a template: it fills what it can
// read and refuses the rest with EXlsxError, never crashing, hanging or
// reading out of bounds.

#include "platform/xlsx/XlsxTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

std::vector<TXlsxTable> Tables() {
    std::vector<std::vector<TXlsxValue>> players;
    for (int i = 0; i < 3; ++i)
        players.push_back({QStringLiteral("Surname %1").arg(i), qint64(i * 7), 0.25 * i, i % 2 == 0,
                           TXlsxDateTime{45000.5 + i}, std::monostate{}});
    const QStringList fields = {"PlayerSurname",  "Total_Points", "PERC_T1",
                                "UseShootingMap", "Played_Time",  "Picture"};
    return {{"Partita", fields, {players[0]}},
            {"Team", fields, {players[1]}},
            {"TeamDetail", fields, players},
            {"OpponentsDetail", fields, {}},
            {"Quarters", fields, players}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<TXlsxTable> tables = Tables();
    TXlsxLimits limits;
    limits.MaxPartSize = 8 << 20;
    limits.MaxTotalSize = 32 << 20;
    try {
        FillXlsxTemplate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                         QStringLiteral("fuzz.xlsx"), tables, limits);
    } catch (const Exception&) {
    }
    return 0;
}
