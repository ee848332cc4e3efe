// Screenshots of the blob panel (a picture; bytes of no known format in the
// generic viewer, with and without content) and of the multi-value control in
// each content type.

#include "Shots.h"

#include "controls/QVDbBlob.h"
#include "controls/QVDbMultiValue.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// A court-coloured picture with a ball, as PNG bytes.
QByteArray SamplePicture() {
    // The image is a 240×160 court with lines inset 10 on each side (10–230, 10–150), a centre
    // circle of radius 30 at 120,80 and a ball at 180,50.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(0xd9, 0xa4, 0x65));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawRect(10, 10, 220, 140);
    painter.drawEllipse(QPoint(120, 80), 30, 30);
    painter.setBrush(QColor(0xe8, 0x6a, 0x17));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(QPoint(180, 50), 18, 18);
    painter.end();
    // The image is encoded as PNG through a QBuffer, so the blob field stores ordinary picture
    // bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The table goes after the controls that show it: the controls live in a
// holder declared after it.
class TBlobGallery : public QWidget {
public:
    TBlobGallery() {
        setAutoFillBackground(true);
        resize(700, 250);
        // There are three blob fields in a single record: Picture gets the PNG, Document gets
        // bytes of no known picture format, and Empty is left null.
        table.FieldDefs().Add("Picture", ftBlob);
        table.FieldDefs().Add("Document", ftBlob);
        table.FieldDefs().Add("Empty", ftBlob);
        table.CreateDataSet();
        table.AppendRecord({Variant(), Variant(), Variant()});
        // The record is appended first and then edited and posted, which writes the byte values
        // into it.
        table.Edit();
        table.FieldByName("Picture")->SetAsBytesValue(SamplePicture());
        table.FieldByName("Document")->SetAsBytesValue(QByteArray("\x01\x02 a document"));
        table.Post();
        source.SetDataSet(&table);
        // The holder is made after resize, so size() already gives the full 700×250.
        holder = std::make_unique<QWidget>(this);
        holder->resize(size());
        const char* fields[] = {"Picture", "Document", "Empty"};
        const char* captions[] = {"Picture", "Document (generic viewer)", "No content"};
        for (int i = 0; i < 3; ++i) {
            auto* blob = new TQVDbBlob(holder.get());
            // Controls are 210 wide, 225 apart, at x = 20, 245 and 470, and all of them share the
            // single source, each picking its own field.
            blob->SetBounds(20 + i * 225, 40, 210, 180);
            blob->SetBoundCaption(QString::fromLatin1(captions[i]));
            blob->SetDataSource(&source);
            blob->SetDataField(QString::fromLatin1(fields[i]));
        }
    }

    // Members are destroyed in reverse order, so the holder and its controls go before the source
    // and the table they are bound to.
    TClientDataSet table;
    TDataSource source;
    std::unique_ptr<QWidget> holder;
};

class TMultiValueGallery : public QWidget {
public:
    TMultiValueGallery() {
        setAutoFillBackground(true);
        resize(700, 420);
        holder = std::make_unique<QWidget>(this);
        holder->resize(size());
        struct TSample {
            TMultiValueContentType Type;
            const char* Caption;
            const char* Stored;
        };
        // Values are separated by semicolons. In References, the last id has no description, so
        // the lookup below leaves it as it is.
        const TSample samples[] = {
            {mcReference, "References", "0123456789ABCDEF0123456789ABCDEF;PLAYER7;UNKNOWN"},
            {mcDate, "Dates", "20240305;20231201;20240115"},
            {mcInteger, "Integers", "42;7;1500"},
            {mcCurrency, "Amounts", "1234.50;12.00;0.99"},
            {mcFloat, "Numbers", "3.5000;0.1250;12.0000"},
            {mcString, "Texts", "Rossi;Bianchi;Verdi"},
        };
        int i = 0;
        for (const TSample& sample : samples) {
            // One table per control: each shows its own field text.
            auto own = std::make_unique<TClientDataSet>();
            own->FieldDefs().Add("Values", ftString, 400);
            own->CreateDataSet();
            own->AppendRecord({Variant(QString::fromLatin1(sample.Stored))});
            auto ownSource = std::make_unique<TDataSource>();
            ownSource->SetDataSet(own.get());
            auto* control = new TQVDbMultiValue(holder.get());
            // This is a three-column grid: i = 4 lands in column 1, row 1, at 245,235.
            control->SetBounds(20 + (i % 3) * 225, 40 + (i / 3) * 195, 210, 160);
            control->SetBoundCaption(QString::fromLatin1(sample.Caption));
            control->SetContentType(sample.Type);
            // UNKNOWN leaves desc untouched; ids starting with 'P' get one name and every other id
            // gets the other.
            control->SetOnGetReferenceValue([](QObject*, const QString& id, QString& desc) {
                if (id != QLatin1String("UNKNOWN"))
                    desc = id.startsWith(QLatin1Char('P')) ? QStringLiteral("Marco Bianchi")
                                                           : QStringLiteral("Luca Rossi");
            });
            control->SetDataSource(ownSource.get());
            control->SetDataField(QStringLiteral("Values"));
            // Only the second control, Dates, shows a selected list item.
            if (i == 1)
                control->ListBox()->SetItemIndex(1);
            tables.push_back(std::move(own));
            sources.push_back(std::move(ownSource));
            ++i;
        }
    }
    // These are declared before the holder so that the tables and sources outlive the controls
    // bound to them.
    std::vector<std::unique_ptr<TClientDataSet>> tables;
    std::vector<std::unique_ptr<TDataSource>> sources;
    std::unique_ptr<QWidget> holder;
};

} // namespace

std::vector<TShot> BlobShots() {
    // Each factory builds a new gallery every time it is called, so no shot shares state with
    // another.
    return {
        {QStringLiteral("blob-panel-viewers"), [] { return std::make_unique<TBlobGallery>(); }},
        {QStringLiteral("multivalue-content-types"),
         [] { return std::make_unique<TMultiValueGallery>(); }},
    };
}
