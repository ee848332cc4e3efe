#include "ui/app/FFrameBase.h"

#include "platform/comp/Components.h"
#include "platform/ui/ActnList.h"

namespace {

// The name itself when no other component of the owner has it, else the name
// followed by "_" and the first free number, as the designed reader names a
// second instance.
QString UniqueNameIn(const QObject* owner, const QObject* self, const QString& name) {
    if (!owner)
        return name;
    const auto taken = [&](const QString& candidate) {
        for (const QObject* sibling : OwnedComponents(owner))
            if (sibling != self && SameText(sibling->objectName(), candidate))
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

TfrBase::TfrBase(QWidget* parent) : TFrame(parent) {
    resize(320, 240);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    ReadState(QStringLiteral("frBase"));
}

TfrBase::~TfrBase() = default;

void TfrBase::LetGo() {
    for (TActionList* list : findChildren<TActionList*>())
        list->Release();
    setEnabled(false);
    hide();
}

TFormTranslatorVCL* TfrBase::FormTranslator() {
    if (!FFormTranslator)
        FFormTranslator = new TFormTranslatorVCL(this);
    return FFormTranslator;
}

void TfrBase::ReadState(const QString& levelName) {
    AddDesignName(levelName);
    setObjectName(UniqueNameIn(parent(), this, levelName));
    // The name as it stands: the translator drops the "_1".
    FormTranslator()->AddForm(this, objectName());
}

void TfrBase::Loaded() {
    TFrame::Loaded();
    if (!NoTranslateForm)
        FormTranslator()->DoFormTranslation();
}
