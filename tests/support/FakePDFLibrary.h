#pragma once

// A PDF library that draws nothing and records every call as a line of text,
// "DrawText(50, 60, Home)", for tests of what the merge engine asks of it.
// One call can be made to fail with an error code.

#include "platform/pdf/PDFLibrary.h"

#include <QStringList>

#include <memory>

struct TFakePDFScript {
    QStringList Calls; // what was asked, in order
    double PageHeight = 841.89;
    QString FailOn;         // the name of the call that returns 0 ...
    int FailCode = 0;       // ... with this LastErrorCode
    QStringList SavedFiles; // SaveToFile names
};

class TFakePDFLibrary final : public TPDFLibrary {
public:
    explicit TFakePDFLibrary(std::shared_ptr<TFakePDFScript> script) : FScript(std::move(script)) {}

    int LoadFromFile(const QString& fileName, const QString& password) override;
    double PageHeight() override;
    int AddImageFromFile(const QString& fileName, int options) override;
    int DrawImage(double left, double top, double width, double height) override;
    int AddStandardFont(int standardFont) override;
    int SelectFont(int fontId) override;
    int SetTextSize(double size) override;
    int SetTextColor(double red, double green, double blue) override;
    int SetTextAlign(int align) override;
    int DrawText(double x, double y, const QString& text) override;
    int DrawTextBox(double left, double top, double width, double height, const QString& text,
                    int vertAlign) override;
    int DrawQRCode(double left, double top, double size, const QString& text, int encodeOptions,
                   int drawOptions) override;
    int SetInformation(int key, const QString& text) override;
    int SaveToFile(const QString& fileName) override;
    int LastErrorCode() override { return FLastError; }

private:
    std::shared_ptr<TFakePDFScript> FScript;
    int FLastError = 0;
    int Record(const char* name, const QStringList& args, int result = 1);
};

// Installs the fake as the engine's library for the life of the scope.
class TFakePDFLibraryScope {
public:
    TFakePDFLibraryScope();
    ~TFakePDFLibraryScope();
    TFakePDFLibraryScope(const TFakePDFLibraryScope&) = delete;
    TFakePDFLibraryScope& operator=(const TFakePDFLibraryScope&) = delete;

    TFakePDFScript* operator->() const { return FScript.get(); }
    TFakePDFScript& operator*() const { return *FScript; }

private:
    std::shared_ptr<TFakePDFScript> FScript;
    TPDFLibraryFactory FPrevious;
};
