/*
 * Defines one function per entry of CNCONSTS_TABLE, each looking its message up under "CNConsts"
 * by the key's own name, with the Italian and English texts passed along.
 */
#include "model/CNConsts.h"

#include "foundation/QVMultiLanguage.h"

namespace CNConsts {

#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("CNConsts"), QStringLiteral(#Key),              \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
CNCONSTS_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE

} // namespace CNConsts
