// The data source that edits only when asked, and the naming rule of data sets.

#include "foundation/QVDB.h"
#include "platform/db/DBClient.h"

#include <gtest/gtest.h>

namespace {

// A data set publishing the two names the rule looks for.
class TNamedDataSet : public TClientDataSet {
    Q_OBJECT
    Q_PROPERTY(QString ObjectClassName MEMBER ObjectClassName)
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    QString ObjectClassName;
    QString TableName;
};

} // namespace

TEST(QVDBTest, DataSourceStartsWithoutAutoEdit) {
    TQVDataSource source;
    EXPECT_FALSE(source.AutoEdit());
    EXPECT_STREQ(source.metaObject()->className(), "TQVDataSource");
    EXPECT_TRUE(TDataSource().AutoEdit());
}

TEST(QVDBTest, DataSetClassNameByPropertyThenTableThenComponentName) {
    TNamedDataSet named;
    named.setObjectName("cdsPlayers");
    EXPECT_EQ(GetDataSetClassName(&named), "cdsPlayers");
    named.TableName = "Players";
    EXPECT_EQ(GetDataSetClassName(&named), "Players");
    named.ObjectClassName = "TCNPlayer";
    EXPECT_EQ(GetDataSetClassName(&named), "TCNPlayer");

    TClientDataSet plain;
    plain.setObjectName("cdsTeams");
    EXPECT_EQ(GetDataSetClassName(&plain), "cdsTeams");
    EXPECT_EQ(GetDataSetClassName(nullptr), "");
}

#include "QVDBTest.moc"
