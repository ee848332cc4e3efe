/*
 * Builds a small live form that shows real controls in a chosen style: a main menu with four
 * items, a three-tab control, and a page holding three edits, two buttons and a check box.
 * SetCustomStyle only validates and stores the name; FormShow applies it to the whole form and
 * then reapplies the edit colours set through SetEditColors. SetCaptions maps input lines onto the
 * controls. The hot and pressed captions are kept in fields, and the event filter swaps them onto
 * the normal button as the mouse enters, presses and leaves. The filter also passes the tab bar's
 * wheel events on to the enclosing scroll area.
 */
#include "ui/analysis/QVVCLStylePreviewForm.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QRegularExpression>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <iterator>

namespace {

TEdit* MakeEdit(QWidget* parent, const char* name, const char* text) {
    auto* edit = new TEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetText(QLatin1String(text));
    // Scrolls the text back to its start so the beginning of the caption shows in the narrow edit.
    edit->setCursorPosition(0);
    return edit;
}

TButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new TButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(QLatin1String(caption));
    return button;
}

} // namespace

TQVVCLPreviewForm::TQVVCLPreviewForm(QWidget* owner) : TForm(owner) {
    AddDesignName(QStringLiteral("QVVCLPreviewForm"));
    // With an owner, the form becomes a plain child widget embedded in it rather than a top-level
    // window.
    if (owner)
        setWindowFlags(Qt::Widget);
    SetClientWidth(354);
    SetClientHeight(122);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    MainMenu = new TMainMenu(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    const auto addMenu = [this](TMenuItem*& item, const char* name, const char* caption) {
        item = new TMenuItem(this);
        item->setObjectName(QLatin1String(name));
        item->SetCaption(QLatin1String(caption));
        MainMenu->Add(item);
    };
    addMenu(miFile, "miFile", "File");
    addMenu(miEdit, "miEdit", "Edit");
    addMenu(miView, "miView", "View");
    addMenu(miHelp, "miHelp", "Help");
    root->addWidget(MainMenu);

    TabControl = new TTabControl(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->SetTabs(
        {QStringLiteral("Page1"), QStringLiteral("Page2"), QStringLiteral("Page3")});
    root->addWidget(TabControl, 1);
    // The tab bar and the normal button are filtered by this form; see eventFilter.
    TabControl->TabBar()->installEventFilter(this);

    PagePanel = new TPanel(TabControl);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->SetBevelOuter(bvNone);
    PagePanel->SetAlign(alClient);
    auto* grid = new QGridLayout(PagePanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    FNormalTextEdit = MakeEdit(PagePanel, "FNormalTextEdit", "Normal");
    FRequiredTextEdit = MakeEdit(PagePanel, "FRequiredTextEdit", "Required");
    FReadOnlyTextEdit = MakeEdit(PagePanel, "FReadOnlyTextEdit", "ReadOnly");
    FReadOnlyTextEdit->SetReadOnly(true);
    FButtonNormal = MakeButton(PagePanel, "FButtonNormal", "Normal");
    FButtonNormal->installEventFilter(this);
    FButtonDisabled = MakeButton(PagePanel, "FButtonDisabled", "Disabled");
    FButtonDisabled->setEnabled(false);
    CheckBox = new TCheckBox(PagePanel);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->SetCaption(QStringLiteral("Check"));
    CheckBox->SetChecked(true);
    grid->addWidget(FNormalTextEdit, 0, 0);
    grid->addWidget(FRequiredTextEdit, 0, 1);
    grid->addWidget(FReadOnlyTextEdit, 0, 2);
    grid->addWidget(FButtonNormal, 1, 0);
    grid->addWidget(FButtonDisabled, 1, 1);
    grid->addWidget(CheckBox, 1, 2);
    // The empty third row takes the spare height, keeping the controls packed at the top.
    grid->setRowStretch(2, 1);
}

TQVVCLPreviewForm::~TQVVCLPreviewForm() = default;

// Only stores the name; it has no visible effect until FormShow applies it. An empty name clears
// it.
void TQVVCLPreviewForm::SetCustomStyle(const QString& name) {
    QString canonical;
    if (!name.isEmpty() && !TThemeTable::IsValidStyle(name, &canonical))
        throw Exception(Format("Style '%s' not found", {name}));
    FCustomStyle = canonical;
}

void TQVVCLPreviewForm::SetCaptions(const QString& captions) {
    QStringList lines = captions.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // One setter per line, in the order of the lines.
    const std::function<void(const QString&)> setters[] = {
        [this](const QString& s) { miFile->SetCaption(s); },
        [this](const QString& s) { miEdit->SetCaption(s); },
        [this](const QString& s) { miView->SetCaption(s); },
        [this](const QString& s) { miHelp->SetCaption(s); },
        [this](const QString& s) { FNormalTextEdit->SetText(s); },
        [this](const QString& s) {
            // Stored as well as shown, so the event filter can restore it on Leave.
            FNormalCaption = s;
            FButtonNormal->SetCaption(s);
        },
        [this](const QString& s) { FHotCaption = s; },
        [this](const QString& s) { FPressedCaption = s; },
        [this](const QString& s) { FButtonDisabled->SetCaption(s); },
        [this](const QString& s) { FRequiredTextEdit->SetText(s); },
        [this](const QString& s) { FReadOnlyTextEdit->SetText(s); },
        [this](const QString& s) { CheckBox->SetCaption(s); },
        [this](const QString& s) { TabControl->TabBar()->setTabText(0, s); },
        [this](const QString& s) { TabControl->TabBar()->setTabText(1, s); },
        [this](const QString& s) { TabControl->TabBar()->setTabText(2, s); },
    };
    for (int i = 0; i < std::min<int>(int(lines.size()), int(std::size(setters))); ++i)
        setters[i](lines[i]);
    // Setting text moves the cursor to the end, so each edit is scrolled back to show its start.
    for (TEdit* edit : {FNormalTextEdit, FRequiredTextEdit, FReadOnlyTextEdit})
        edit->setCursorPosition(0);
}

void TQVVCLPreviewForm::SetEditColors(TColor requiredColor, TColor readonlyColor,
                                      TColor fontColor) {
    FRequiredColor = requiredColor;
    FReadonlyColor = readonlyColor;
    FEditFontColor = fontColor;
    ApplyEditColors();
}

void TQVVCLPreviewForm::ApplyEditColors() {
    // An edit whose background is clDefault keeps its styled palette untouched, and the font
    // colour is applied only together with a background.
    const auto colour = [](TEdit* edit, TColor background, TColor text) {
        if (background == clDefault)
            return;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, TColorToQColor(background));
        if (text != clDefault)
            palette.setColor(QPalette::Text, TColorToQColor(text));
        edit->setPalette(palette);
    };
    colour(FRequiredTextEdit, FRequiredColor, FEditFontColor);
    colour(FReadOnlyTextEdit, FReadonlyColor, FEditFontColor);
}

void TQVVCLPreviewForm::FormShow() {
    if (!FCustomStyle.isEmpty())
        TStyleManager::ApplyToWidget(FCustomStyle, this);
    // Styling gave every edit the style's palette: the two coloured ones take theirs back.
    ApplyEditColors();
    setVisible(true);
}

bool TQVVCLPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == TabControl->TabBar()) {
        // A preview shows its pages, it is not leafed through: the wheel
        // scrolls the view that holds the preview (the theme selector's columns).
        QWidget* holder = parentWidget();
        // Finds the nearest enclosing scroll area. The wheel event is rebuilt with the position
        // mapped into that area's viewport, so it scrolls as if it had happened there.
        while (holder && !qobject_cast<QAbstractScrollArea*>(holder))
            holder = holder->parentWidget();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(holder)) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            QWidget* viewport = area->viewport();
            QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()),
                               wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(),
                               wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &passed);
            event->accept();
        } else {
            event->ignore();
        }
        // Returns true either way, so the tab bar never sees the wheel and never changes tabs.
        return true;
    }
    if (watched == FButtonNormal) {
        switch (event->type()) {
        case QEvent::Enter:
        // After a release the pointer is still over the button, so it goes back to the hot caption
        // rather than the normal one.
        case QEvent::MouseButtonRelease:
            FButtonNormal->SetCaption(FHotCaption);
            break;
        case QEvent::MouseButtonPress:
            FButtonNormal->SetCaption(FPressedCaption);
            break;
        case QEvent::Leave:
            FButtonNormal->SetCaption(FNormalCaption);
            break;
        default:
            break;
        }
    }
    // Button events are only observed here, not consumed, so the button still reacts normally.
    return TForm::eventFilter(watched, event);
}
