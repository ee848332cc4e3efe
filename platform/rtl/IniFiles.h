#pragma once

// INI files with the designed semantics: sections and keys ignore case, values
// are taken as they stand (no escapes, no quoting), the order of sections and
// keys is kept, lines are written with CRLF. Unknown sections and keys survive
// a read-modify-write.

#include "platform/rtl/Classes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const QString& fileName) : FFileName(fileName) {}
    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident,
                               const QString& def) const = 0;
    virtual void WriteString(const QString& section, const QString& ident,
                             const QString& value) = 0;
    virtual void ReadSection(const QString& section, QStringList& idents) const = 0;
    virtual void ReadSections(QStringList& sections) const = 0;
    // Lines "ident=value" of a section.
    virtual void ReadSectionValues(const QString& section, QStringList& lines) const = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    virtual void UpdateFile() = 0;

    // A value that is not a number gives the default, as designed.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // "0" is false, any other number true; anything else the default.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Numbers in files use "."; "," is accepted on reading.
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    void WriteFloat(const QString& section, const QString& ident, double value);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

private:
    QString FFileName;
};

// Whole file kept in memory; UpdateFile writes it back (atomically).
class TMemIniFile : public TCustomIniFile {
public:
    // A missing file is an empty INI; an unreadable one raises EIniFileException.
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident,
                       const QString& def) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, QStringList& idents) const override;
    void ReadSections(QStringList& sections) const override;
    void ReadSectionValues(const QString& section, QStringList& lines) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

    void Clear();
    void GetStrings(QStringList& lines) const;
    void SetStrings(const QStringList& lines);
    bool Modified() const;

private:
    struct Data;
    std::unique_ptr<Data> FData;
};

// Every write goes to the file at once, as the designed TIniFile does.
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const QString& fileName);
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
};
