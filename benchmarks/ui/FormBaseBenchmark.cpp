// Speed of the program's form base: building a form of 60 labelled edits,
// untranslated (English, the design language) and in German, where every
// caption and hint is looked up in the form's translation file.

#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FBase.h"
#include "ui/app/MultiLanguageDefine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The 60 edits lie in 4 columns of 15 rows, 220 px apart across and 44 down. For example, i = 5 is
// column 1, row 1, at (230, 74).
class TfmSixty : public TfmBase {
public:
    TfmSixty() {
        SetCaption("Sixty fields");
        SetBounds(0, 0, 900, 700);
        for (int i = 0; i < 60; ++i) {
            auto* edit = new TLabeledEdit(this);
            edit->setObjectName(QString("edField%1").arg(i));
            edit->EditLabel()->SetCaption(QString("Field %1").arg(i));
            edit->SetHint(QString("The value of field %1").arg(i));
            edit->SetBounds(10 + (i % 4) * 220, 30 + (i / 4) * 44, 200, 21);
        }
        // This is called last, after all 60 edits have their names, captions and hints.
        ReadState("fmSixty");
    }
};

// A repository whose German file of the form translates every text.
class TGermanRepository {
public:
    // The constructor starts the repository with the true flag and builds one form so that its
    // translation file exists. It then marks every entry of that file as translated with "DE "
    // before the original text, and saves it.
    TGermanRepository() {
        FRoot = FDir.path() + "/";
        QFile::copy(QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/TrxDefine.xml"),
                    FRoot + "TrxDefine.xml");
        InitMultiLanguage(FRoot, mlGerman, true, mlEnglish);
        RegisterTranslatableClasses();
        auto form = CreateForm<TfmSixty>();
        // The last entry of the form list is taken as this form's file.
        TCDSTranslator* file = form->FormTranslator()->GetFormList().back().Translator;
        for (file->First(); !file->Eof(); file->Next())
            file->SetStatusValues(tsTradotto, std::nullopt,
                                  "DE " + file->OrigValueField()->AsString());
        file->SaveReformatXMLUTF8(false);
    }
    const QString& Root() const { return FRoot; }

private:
    QTemporaryDir FDir;
    QString FRoot;
};

void BM_BuildBaseFormOf60LabelledEdits(benchmark::State& state) {
    // A 1920-pixel monitor: the form keeps its designed size.
    SetMonitorScaleSource(
        [](QWidget*, double& dpi, double& width, double& ratio) { dpi = width = ratio = 1.0; });
    // The argument comes from Arg(0) and Arg(1): 0 builds the form untranslated and 1 builds it in
    // German.
    const bool german = state.range(0) != 0;
    std::unique_ptr<TGermanRepository> repository;
    if (german) {
        repository = std::make_unique<TGermanRepository>();
        // The repository is started again, now with false, on the folder that was just filled.
        InitMultiLanguage(repository->Root(), mlGerman, false, mlEnglish);
    } else {
        InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    }
    for (auto _ : state) {
        auto form = CreateForm<TfmSixty>();
        benchmark::DoNotOptimize(form.get());
    }
    // A form built after timing checks the language: a caption starting with "DE " must match the
    // argument asked for.
    const auto check = CreateForm<TfmSixty>();
    if (german != check->Caption().startsWith("DE "))
        state.SkipWithError("the form was not translated as asked");
    state.SetLabel(german ? "German" : "untranslated");
    // English and the default scale source are restored, so later benchmarks do not inherit this
    // run's setup.
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    SetMonitorScaleSource({});
}
BENCHMARK(BM_BuildBaseFormOf60LabelledEdits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
