#pragma once

// Helpers of the field tests: pinned format settings (Italian separators, so
// that thousand and decimal separators differ from the file forms) and fields
// placed on an in-memory data set.

#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QString>

namespace fieldstest {

inline TFormatSettings ItalianSettings() {
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

// Pins the format settings for the test and puts the previous ones back.
class PinnedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = FormatSettings();
        SetFormatSettings(ItalianSettings());
    }
    void TearDown() override { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

// A field of class F named name on the data set (owned by it).
template <class F> F* AddField(TClientDataSet& dataSet, const QString& name, int size = 0) {
    auto* field = new F(&dataSet);
    field->SetFieldName(name);
    if (size > 0)
        field->SetSize(size);
    field->SetDataSet(&dataSet);
    return field;
}

} // namespace fieldstest
