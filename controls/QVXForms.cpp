#include "controls/QVXForms.h"

#include "foundation/QVCommonMessages.h"

#include <QDir>
#include <QFileInfo>

bool OpenFileDialog(QString& FileName, const QString& Title, const QString& Filter,
                    const TBeforeFileDialog& BeforeExecute) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = Filter.isEmpty() ? ALL_FILES_FILTER() : Filter;
    request.Title = Title.isEmpty() ? DEFAULT_DIALOG_TITLE() : Title;
    if (!FileName.isEmpty()) {
        const QFileInfo file(FileName);
        request.FileName = file.fileName();
        request.InitialDir = QDir(file.absolutePath()).absolutePath();
        request.DefaultExt = file.suffix();
    }
    if (BeforeExecute)
        BeforeExecute(request);
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

bool SelectColorDialog(TColor& Color, const QStringList* CustomColors,
                       const TBeforeColorDialog& BeforeExecute) {
    TColorDialogRequest request;
    request.Color = Color;
    if (CustomColors) {
        for (const QString& line : *CustomColors) {
            bool valid = false;
            const uint value = line.section(QLatin1Char('='), 1).trimmed().toUInt(&valid, 16);
            if (valid) // lines that hold no colour are left out
                request.CustomColors.push_back(static_cast<TColor>(value));
        }
    }
    if (BeforeExecute)
        BeforeExecute(request);
    const std::optional<TColor> chosen = Dialogs().ColorDialog(request);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}
