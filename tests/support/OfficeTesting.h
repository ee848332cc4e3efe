#pragma once

// A recording stand-in for the office suite: every call that changes
// something is kept in order (name, texts, arguments), and documents live in
// memory: Writer field masters, text tables and pictures, Calc sheets of
// cells with comments and named ranges. A test lays out a document, registers
// it under a file URL, and reads back what the component left in it. Errors
// the suite would raise are chosen by the test.

#include "platform/office/OfficeSuite.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TOfficeCall {
    QString Name;
    QStringList Args;
    TOfficeProperties Properties;
};

struct TFakeFieldMaster {
    QString Name; // the full name, "com.sun.star.text.FieldMaster.User.Total"
    QString Content;
    bool SurvivesDispose = false; // stays after Dispose, as a master still in use may
};

struct TFakeTextTable {
    QString Name;
    // Cell texts by row; a line break inside a cell is "\n".
    std::vector<std::vector<QString>> Rows;
    std::map<QString, Variant> CellProperties; // "A1/BackColor"
};

struct TFakeGraphic {
    QString Name;
    QString HyperLinkName;
    QString URL;
};

struct TFakeSheetCell {
    QString Formula;
    QString Annotation;
    std::map<QString, Variant> Properties;
};

struct TFakeNamedRange {
    QString Sheet;
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // 0-based, inclusive
};

struct TFakeDocumentData {
    QString Kind = "swriter"; // or "scalc", "sdraw", "simpress"
    QString Title, Description;
    bool Disposed = false;
    QString Text; // what was typed at the document's cursor; line breaks "\n"
    std::vector<TFakeFieldMaster> Masters;
    std::vector<TFakeTextTable> Tables;
    std::vector<TFakeGraphic> Graphics;
    std::vector<QString> SheetNames = {"Sheet1"};
    std::map<QString, std::map<std::pair<int, int>, TFakeSheetCell>> Cells; // sheet -> (row, col)
    std::map<QString, TFakeNamedRange> NamedRanges;

    TFakeSheetCell& Cell(const QString& name, const QString& sheet = "Sheet1");
    TFakeTextTable* Table(const QString& name);
    TFakeFieldMaster* Master(const QString& name);
};

// "B3" -> column 1, row 2; false for anything else.
bool ParseCellName(const QString& name, int& column, int& row);
QString CellName(int column, int row);

class TRecordingOfficeSuite : public IOfficeSuite {
public:
    void Connect() override;
    bool IsConnected() const override { return FConnected; }
    std::unique_ptr<IOfficeDocument> LoadComponentFromURL(const QString& url,
                                                          const QString& targetFrame,
                                                          int searchFlags,
                                                          const TOfficeProperties& args) override;
    QString SubstitutePathVariable(const QString& variable) override;

    // Documents by URL; a new-document URL ("private:factory/swriter") makes an empty one.
    std::map<QString, std::shared_ptr<TFakeDocumentData>> Documents;
    // The document created or loaded last.
    std::shared_ptr<TFakeDocumentData> LastDocument;
    // Kept apart from the suite: documents still record after it is gone.
    std::shared_ptr<std::vector<TOfficeCall>> Log = std::make_shared<std::vector<TOfficeCall>>();
    const std::vector<TOfficeCall>& Calls() const { return *Log; }
    // Names of the calls in order.
    QStringList CallNames() const;
    const TOfficeCall* FindCall(const QString& name) const;

    std::optional<EOfficeError> ConnectError;
    // Runs first in every connection: may raise what a slow office raises.
    std::function<void()> OnConnect;
    std::optional<EOfficeError> StoreError; // every store, save and export
    // Stores and exports to a local URL leave a small file there, as the office
    // would, and a copy of the document under that URL to load again.
    bool WriteStoredFiles = false;
    bool ReturnNoDocument = false;

private:
    bool FConnected = false;
};
