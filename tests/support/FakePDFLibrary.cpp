/*
 * Implements a fake PDF library that records each call as text into a script shared with the test,
 * and can be made to fail one named call. Every method goes through Record, which logs the call.
 * When the call's name matches FailOn, Record stores FailCode as the last error and returns 0.
 * TFakePDFLibraryScope installs a factory that gives every new library the same script.
 */
#include "FakePDFLibrary.h"

namespace {

// Uses QString::number's default formatting, so 12.0 is logged as "12" and 0.5 as "0.5".
QString N(double v) {
    return QString::number(v);
}

} // namespace

int TFakePDFLibrary::Record(const char* name, const QStringList& args, int result) {
    const QString call = QLatin1String(name);
    FScript->Calls << call + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A failing call still appears in Calls, and it returns 0 whatever result the method would
    // have given.
    if (call == FScript->FailOn) {
        FLastError = FScript->FailCode;
        return 0;
    }
    return result;
}

int TFakePDFLibrary::LoadFromFile(const QString& fileName, const QString& password) {
    return Record("LoadFromFile", {fileName, password});
}
double TFakePDFLibrary::PageHeight() {
    // The failure check cannot change the height, which comes from the script even for a failing
    // call.
    Record("PageHeight", {});
    return FScript->PageHeight;
}
int TFakePDFLibrary::AddImageFromFile(const QString& fileName, int options) {
    return Record("AddImageFromFile", {fileName, N(options)}, 1);
}
int TFakePDFLibrary::DrawImage(double left, double top, double width, double height) {
    return Record("DrawImage", {N(left), N(top), N(width), N(height)});
}
int TFakePDFLibrary::AddStandardFont(int standardFont) {
    // Example: standard font 4 yields id 104, so a later SelectFont(104) in Calls shows which font
    // was chosen.
    return Record("AddStandardFont", {N(standardFont)}, 100 + standardFont);
}
int TFakePDFLibrary::SelectFont(int fontId) {
    return Record("SelectFont", {N(fontId)});
}
int TFakePDFLibrary::SetTextSize(double size) {
    return Record("SetTextSize", {N(size)});
}
int TFakePDFLibrary::SetTextColor(double red, double green, double blue) {
    return Record("SetTextColor", {N(red), N(green), N(blue)});
}
int TFakePDFLibrary::SetTextAlign(int align) {
    return Record("SetTextAlign", {N(align)});
}
int TFakePDFLibrary::DrawText(double x, double y, const QString& text) {
    return Record("DrawText", {N(x), N(y), text});
}
int TFakePDFLibrary::DrawTextBox(double left, double top, double width, double height,
                                 const QString& text, int vertAlign) {
    return Record("DrawTextBox", {N(left), N(top), N(width), N(height), text, N(vertAlign)});
}
int TFakePDFLibrary::DrawQRCode(double left, double top, double size, const QString& text,
                                int encodeOptions, int drawOptions) {
    return Record("DrawQRCode", {N(left), N(top), N(size), text, N(encodeOptions), N(drawOptions)});
}
int TFakePDFLibrary::SetInformation(int key, const QString& text) {
    return Record("SetInformation", {N(key), text});
}
int TFakePDFLibrary::SaveToFile(const QString& fileName) {
    const int result = Record("SaveToFile", {fileName});
    if (result)
        FScript->SavedFiles << fileName;
    return result;
}

TFakePDFLibraryScope::TFakePDFLibraryScope() : FScript(std::make_shared<TFakePDFScript>()) {
    // The lambda holds the shared pointer, so every library made while the scope lives writes to
    // the same script.
    FPrevious = SetPDFLibraryFactory(
        [script = FScript] { return std::make_unique<TFakePDFLibrary>(script); });
}

TFakePDFLibraryScope::~TFakePDFLibraryScope() {
    SetPDFLibraryFactory(std::move(FPrevious));
}
